#pragma once

#include "core/currency.h"
#include "core/local_date_time.h"
#include "core/ordered_map.h"
#include "core/records.h"

#include <QString>

#include <memory>
#include <optional>

namespace notebook {
class NotebookPieces;
}

// The whole notebook document in memory: the interface settings, the planner's day maps and the wallet.
// Plain data: the screen state owns one and changes it; notebook_json.h turns it into the document text and back.
struct NotebookData {
    // Settings (the document's "settings" object).
    bool isEnglish = false;
    int paperTheme = 0;                                 // 0 warm cream, 1 pure white, 2 dark
    std::optional<int> weekStart;                       // 1 = Monday ... 7 = Sunday; none = the language's default
    const WorldCurrency* defaultCurrency = &usDollar(); // never null
    bool aiEnabled = false;
    QString aiProvider = QStringLiteral("Gemini (Google)");
    bool autoStart = true;
    bool trayHintShown = false;

    // Planner: day key (2026-1-9) -> records in stored order. Days may hold empty lists; they are not written.
    OrderedMap<QString, TaskList> tasks;
    OrderedMap<QString, AppointmentList> appointments;

    // Wallet.
    OrderedMap<QString, double> rates; // code -> units per US dollar; all 24 codes, in table order
    std::optional<LocalDateTime> ratesUpdated;
    AccountList accounts;
    OrderedMap<QString, double> savings; // code -> amount kept in savings
    TransactionList transactions;
    InstallmentList installments;

    // Changes with every change of the saved data: touch() gives it a value no NotebookData had before.
    // The screen state's setState calls touch(); AppStorage::saveNotebook skips encoding the document while the
    // revision is the one it last saved, so redraws that change only view state cost nothing.
    quint64 revision;
    void touch();

    NotebookData(); // rates hold the table's fallback rates
    ~NotebookData();
    NotebookData(const NotebookData&) = delete;
    NotebookData& operator=(const NotebookData&) = delete;
    NotebookData(NotebookData&&) noexcept;
    NotebookData& operator=(NotebookData&&) noexcept;

    // Empties the planner and the wallet records (tasks, appointments, accounts, savings, transactions,
    // installments); settings and rates stay.
    void clearRecords();

    // What the document writer and the sync records last derived from this data (notebook_pieces.h); made on
    // first use. Not part of the data: a moved notebook takes it along, as its records keep their addresses.
    mutable std::unique_ptr<notebook::NotebookPieces> pieces;
};

namespace notebook {
extern const char* const aiProviders[3]; // the accepted values of aiProvider
bool isAiProvider(QStringView text);
} // namespace notebook
