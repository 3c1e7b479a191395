/*
 * Fills a NotebookData in memory for the sync tests and reads orderings back from it. Items are
 * appended and stay owned by the notebook through unique_ptr, so a returned reference survives
 * later additions and ends when its item is removed. Tests use that reference to change a field
 * the helper fixes.
 */
#pragma once

// Small notebooks and JSON helpers for the sync tests.

#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/records.h"
#include "sync/sync_records.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <memory>

namespace synctest {

inline Json json(const char* text) {
    return Json::parse(text);
}

inline TaskItem& addTask(NotebookData& data, const QString& day, const QString& id, const QString& title) {
    // Indexing by a day that has no list yet makes one, so a test need not prepare the day.
    data.tasks[day].push_back(std::make_unique<TaskItem>(title, QStringLiteral("⭐"), id));
    return *data.tasks[day].back();
}

inline AppointmentItem& addAppt(NotebookData& data, const QString& day, const QString& id, const QString& title) {
    data.appointments[day].push_back(std::make_unique<AppointmentItem>(title, QStringLiteral("09:00 AM"), 1, id));
    return *data.appointments[day].back();
}

inline WalletAccount& addAccount(NotebookData& data, const QString& id, const QString& name, const char* code,
                                 double balance) {
    data.accounts.push_back(
        std::make_unique<WalletAccount>(id, name, currencyByCode(QString::fromLatin1(code)), balance));
    return *data.accounts.back();
}

inline WalletTransaction& addTx(NotebookData& data, const QString& id, const QString& accountName, double amount) {
    data.transactions.push_back(std::make_unique<WalletTransaction>(accountName, amount, QStringLiteral("1/2/2026"),
                                                                    true, QStringLiteral("$"), QStringLiteral("Bread"),
                                                                    QStringLiteral("Expense"), id));
    return *data.transactions.back();
}

inline QStringList idsOf(const LocalRecords& records) {
    QStringList ids;
    for (const auto& r : records.list())
        ids << r.id;
    return ids;
}

inline QStringList taskIds(const NotebookData& data, const QString& day) {
    QStringList ids;
    // Looking up with find does not add the day, unlike indexing. A missing day and an empty one
    // both give an empty result, so a test that must tell them apart has to ask contains.
    if (const auto* list = data.tasks.find(day))
        for (const auto& t : *list)
            ids << t->id;
    return ids;
}

} // namespace synctest
