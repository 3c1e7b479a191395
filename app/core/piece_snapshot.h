#pragma once

#include "core/records.h"

#include <QString>

#include <cstddef>

// What a piece of the notebook (notebook_pieces.h) held when it was last seen, kept compactly in one block: one
// run of 64-bit words for everything but texts (flags, counts, numbers by their bits, the records' addresses), and
// each text as a reference to its buffer and its length (12 bytes where a QString takes 24).
//
// Texts are compared by their buffer first: Qt's texts are implicitly shared and never change in place while
// shared. The snapshot holds a reference to each buffer (as a QString copy would), which keeps it shared and alive:
// a record's text cannot be changed in place without being copied first, and the buffer's address cannot be reused
// by another text. So a text whose characters start where they started and run as long is unchanged without
// reading it; a text in another buffer is compared character by character with the buffer kept. Nothing is
// hashed: a snapshot that agrees with the records word for word and text for text describes exactly those records,
// so a change can never go unseen.
namespace notebook {

class Snapshot {
public:
    Snapshot() = default;
    ~Snapshot();
    Snapshot(Snapshot&& other) noexcept;
    Snapshot& operator=(Snapshot&& other) noexcept;
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    std::size_t wordCount() const { return words_; }
    std::size_t textCount() const { return texts_; }
    const quint64* words() const { return block_; }
    // Per text, where its characters are kept (snapshot.cpp says how), then its length.
    const quintptr* textSlots() const { return reinterpret_cast<const quintptr*>(block_ + words_); }
    const quint32* textSizes() const { return reinterpret_cast<const quint32*>(textSlots() + texts_); }

    // A day's tasks (a group's inside tasks after it) or appointments, with the records' addresses: views hold
    // records by address, so a record replaced by an equal copy is a change for them.
    static Snapshot of(const TaskList& list);
    static Snapshot of(const AppointmentList& list);
    // One wallet record, without its address (the piece is found by that address).
    static Snapshot of(const WalletAccount& account);
    static Snapshot of(const WalletTransaction& transaction);
    static Snapshot of(const InstallmentPlan& plan);

private:
    void release();

    quint64* block_ = nullptr; // words_ words, then texts_ text slots, then texts_ lengths
    quint32 words_ = 0, texts_ = 0;

    friend class SnapshotWriter;
};

// How records compare with the snapshot taken of them: the same, the same content in other objects (the document
// is unchanged; views holding the old records must look again), or different.
enum class Seen { Same, SameElsewhere, Differs };

Seen compare(const Snapshot& seen, const TaskList& list);
Seen compare(const Snapshot& seen, const AppointmentList& list);
Seen compare(const Snapshot& seen, const WalletAccount& account);
Seen compare(const Snapshot& seen, const WalletTransaction& transaction);
Seen compare(const Snapshot& seen, const InstallmentPlan& plan);

// Whether two texts are equal; a text that shares its buffer with the other is not read.
inline bool sameText(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace notebook
