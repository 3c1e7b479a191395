#pragma once

#include <QHash>

#include <cstddef>
#include <utility>
#include <vector>

// A map that iterates in insertion order and finds keys in O(1). Assigning to an existing key keeps its
// place; erasing and inserting again moves the key to the end. This is the order the document is written in,
// so day maps and currency maps use it.
template <class K, class V> class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    bool contains(const K& key) const { return m_index.contains(key); }

    V* find(const K& key) {
        auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[*it].second;
    }
    const V* find(const K& key) const {
        auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[*it].second;
    }

    // The place of key among the entries, or size() when missing.
    std::size_t indexOf(const K& key) const {
        auto it = m_index.constFind(key);
        return it == m_index.cend() ? m_entries.size() : *it;
    }

    // The value for key, inserted default-constructed at the end when missing.
    V& operator[](const K& key) {
        auto it = m_index.constFind(key);
        if (it != m_index.cend())
            return m_entries[*it].second;
        m_index.insert(key, m_entries.size());
        m_entries.emplace_back(key, V{});
        return m_entries.back().second;
    }

    V& insertOrAssign(const K& key, V value) {
        V& slot = (*this)[key];
        slot = std::move(value);
        return slot;
    }

    // Erasing is linear in the entries after the key; the maps erase rarely and read often.
    bool erase(const K& key) {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        const std::size_t pos = *it;
        m_index.erase(it);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(pos));
        for (std::size_t i = pos; i < m_entries.size(); ++i)
            m_index[m_entries[i].first] = i;
        return true;
    }

    void clear() {
        m_entries.clear();
        m_index.clear();
    }

    void reserve(std::size_t n) {
        m_entries.reserve(n);
        m_index.reserve(static_cast<qsizetype>(n));
    }

private:
    std::vector<Entry> m_entries;
    QHash<K, std::size_t> m_index;
};
