#pragma once

#include "sync/velmora_api.h"

#include <QString>

// One line of the trash list per item the server keeps: what it was, when it was deleted (local date) and
// whether the assistant deleted it.
namespace account {

struct TrashRow {
    QString id;
    QString title;  // the item's one-line summary ("🗑️ Deleted" for an item without data)
    QString detail; // "9/1/2026  •  🤖 Deleted by your AI", only the parts that apply
};

TrashRow trashRow(const Json& item, bool isEnglish);

} // namespace account
