#pragma once

#include "core/bilingual.h"
#include "sync/sync_records.h"

#include <QString>

// How the conflict dialog names a record's field and writes its value, in both languages.
namespace syncing {

// "Title" / "العنوان", "Balance" / "الرصيد" ...; a field without a name of its own is shown by its key.
Bilingual fieldName(const QString& kind, const QString& field);

// The field's value in the record's data as the user reads it: texts as they are, amounts with two decimals,
// yes/no, the number of sub-tasks or payments, the savings per currency; "—" when the record has no such field.
QString fieldValueText(const QString& kind, const QString& field, const Json& data, bool english);

} // namespace syncing
