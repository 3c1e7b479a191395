#pragma once

#include "core/ordered_map.h"
#include "sync/sync_records.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct NotebookData;

// The notebook's side of sync: server records written back into the notebook data, the first-sync merge,
// and the one-line summaries the conflict dialog and the trash list show. Plain functions over the data; the
// screen runs them inside its redraw, which saves the document.
namespace syncing {

// Writes one record into the notebook (a null data removes the item). Answers the local record of that id
// afterwards (none when the item is gone or the kind is unknown). Throws RecordTypeError for data the record
// readers refuse, before anything changed.
std::optional<SyncRecord> applyRecord(NotebookData& data, const SyncRecord& record);

// Removes the first element with itemId from the day lists (the list stays, even empty), then, with an item
// and a day, puts it back at the same position when the day did not change and at the end of the new day
// otherwise. Answers the day the item is now in, if any.
template <class T>
std::optional<QString> placeDayItem(OrderedMap<QString, std::vector<std::unique_ptr<T>>>& days, const QString& itemId,
                                    std::unique_ptr<T> item, const std::optional<QString>& day) {
    std::optional<QString> oldDay;
    std::size_t oldPos = 0;
    for (auto& [key, list] : days) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]->id == itemId) {
                oldDay = key;
                oldPos = i;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (oldDay)
            break;
    }
    if (!item || !day)
        return std::nullopt;
    auto& list = days[*day];
    if (oldDay == day && oldPos <= list.size())
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(oldPos), std::move(item));
    else
        list.push_back(std::move(item));
    return day;
}

// Replaces the element with itemId, or inserts the item (at the front with newAtStart, else at the end), or
// without an item removes the element. Answers the element now in the list, if any.
template <class T>
T* replaceInList(std::vector<std::unique_ptr<T>>& list, const QString& itemId, std::unique_ptr<T> item,
                 bool newAtStart = false) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->id == itemId; });
    if (!item) {
        if (it != list.end())
            list.erase(it);
        return nullptr;
    }
    T* placed = item.get();
    if (it != list.end())
        *it = std::move(item);
    else if (newAtStart)
        list.insert(list.begin(), std::move(item));
    else
        list.push_back(std::move(item));
    return placed;
}

// First sync after a sign-in: a server record whose id also names a local item this device never synced.
// Answers whether the local item now differs from the server's (balances or savings added).
bool mergeRemote(NotebookData& data, const SyncRecord& record);

// "📝 Buy bread ✅", "💳 Cash: 12.50 $", "🗑️ Deleted" … in the chosen language.
QString describeRecord(const QString& kind, const Json& data, bool isEnglish);

} // namespace syncing
