/*
 * Turns one deleted item, given as JSON, into the texts of a list row. Fields are read leniently:
 * a missing or wrongly typed one becomes an empty string or an empty record, so a row still comes
 * out, with fewer parts.
 */
#include "account/trash_rows.h"

#include "sync/apply_remote.h"
#include "wallet/amounts.h"

#include <QDateTime>
#include <QStringList>

namespace account {

namespace {

QString textOf(const Json& item, const char* key) {
    const auto it = item.find(key);
    return it != item.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

TrashRow trashRow(const Json& item, bool isEnglish) {
    TrashRow row;
    row.id = textOf(item, "id");
    const auto data = item.find("data");
    // Declared out here because the reference below may bind to it.
    const Json noData;
    const Json& recordData = data != item.end() && data->is_object() ? *data : noData;
    row.title = syncing::describeRecord(textOf(item, "kind"), recordData, isEnglish);

    QStringList parts;
    const QDateTime deletedAt = QDateTime::fromString(textOf(item, "deletedAt"), Qt::ISODateWithMs);
    // A missing date parses as invalid and adds neither text nor bullet.
    if (deletedAt.isValid())
        parts << wallet::fmtDate(deletedAt.toLocalTime());
    if (textOf(item, "deletedBy") == QLatin1String("ai"))
        parts << (isEnglish ? QStringLiteral("🤖 Deleted by your AI")
                            : QStringLiteral("🤖 حذفه المساعد الذكي"));
    row.detail = parts.join(QStringLiteral("  •  "));
    return row;
}

} // namespace account
