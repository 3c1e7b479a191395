#pragma once

#include "core/currency.h"
#include "core/local_date_time.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A record's JSON holds a value of the wrong type (a number where a text belongs, a list of texts
// where a list of objects belongs, a required key missing).
class RecordTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ids: prefix + "_" + microseconds since the epoch + "_" + a counter of the running program that both
// functions share and that goes up after each use (t_1767950123456789_0).
QString newItemId(const QString& prefix);
QString newTxId();

// Records are plain mutable structures with identity: two records are the same only if they are the same
// object. Lists own them through unique_ptr, so their addresses stay put while the lists change.
struct TaskItem;
struct AppointmentItem;
struct WalletAccount;
struct WalletTransaction;
struct InstallmentPlan;
struct InstallmentPayment;
using TaskList = std::vector<std::unique_ptr<TaskItem>>;
using AppointmentList = std::vector<std::unique_ptr<AppointmentItem>>;
using AccountList = std::vector<std::unique_ptr<WalletAccount>>;
using TransactionList = std::vector<std::unique_ptr<WalletTransaction>>;
using InstallmentList = std::vector<std::unique_ptr<InstallmentPlan>>;
using PaymentList = std::vector<std::unique_ptr<InstallmentPayment>>;

struct TaskItem {
    QString title;
    QString priority; // "🚨", "🔥", "⭐" or "📌"
    bool isDone = false;
    TaskList subtasks;              // a task with at least one inside task is a group
    std::optional<QString> doneKey; // day key on which the group became complete
    QString id;

    TaskItem(QString title, QString priority, std::optional<QString> id = std::nullopt, bool isDone = false,
             TaskList subtasks = {}, std::optional<QString> doneKey = std::nullopt);

    bool isGroup() const { return !subtasks.empty(); }
    int doneSubtasks() const;
    // Ticks a group when all its inside tasks are done (remembering todayKey) and unticks it otherwise.
    void refreshGroupDone(const QString& todayKey);
    std::unique_ptr<TaskItem> clone() const; // deep copy with the same ids

    nlohmann::ordered_json toJson() const;
    static std::unique_ptr<TaskItem> fromJson(const nlohmann::ordered_json& json);
};

struct AppointmentItem {
    QString title;
    QString hourSlot;                // one of the 24 hour-row labels, such as "09:00 AM"
    int level = 1;                   // 0 normal, 1 important, 2 urgent
    std::optional<QString> planId;   // installment reminder: the plan
    std::optional<int> paymentIndex; // and the index of its payment
    int minute = 0;
    QString id;

    AppointmentItem(QString title, QString hourSlot, int level, std::optional<QString> id = std::nullopt,
                    std::optional<QString> planId = std::nullopt, std::optional<int> paymentIndex = std::nullopt,
                    int minute = 0);

    bool isInstallmentReminder() const { return planId.has_value() && paymentIndex.has_value(); }
    std::unique_ptr<AppointmentItem> clone() const { return std::make_unique<AppointmentItem>(*this); }

    nlohmann::ordered_json toJson() const;
    static std::unique_ptr<AppointmentItem> fromJson(const nlohmann::ordered_json& json);
};

struct WalletAccount {
    QString id;
    QString name;                  // transactions refer to the account by this name
    const WorldCurrency* currency; // never null: a row of worldCurrencies()
    double balance;

    WalletAccount(QString id, QString name, const WorldCurrency& currency, double balance)
        : id(std::move(id)), name(std::move(name)), currency(&currency), balance(balance) {}

    std::unique_ptr<WalletAccount> clone() const { return std::make_unique<WalletAccount>(*this); }

    nlohmann::ordered_json toJson() const;
    static std::unique_ptr<WalletAccount> fromJson(const nlohmann::ordered_json& json);
};

struct WalletTransaction {
    QString id;
    QString title;
    QString accountName; // money reference: an account name or "savings:" + code
    double amount;
    QString symbol;
    bool isExpense;
    QString type; // "مصروف"/"Expense", "إيداع"/"Deposit", "تحويل"/"Transfer", "قسط"/"Installment"
    QString date; // day/month/year
    bool countsInBalance = true;
    std::optional<QString> toRef;
    std::optional<double> toAmount;
    std::optional<QString> toSymbol;

    WalletTransaction(QString accountName, double amount, QString date, bool isExpense, QString symbol, QString title,
                      QString type, std::optional<QString> id = std::nullopt, bool countsInBalance = true,
                      std::optional<QString> toRef = std::nullopt, std::optional<double> toAmount = std::nullopt,
                      std::optional<QString> toSymbol = std::nullopt);

    std::unique_ptr<WalletTransaction> clone() const { return std::make_unique<WalletTransaction>(*this); }

    nlohmann::ordered_json toJson() const;
    static std::unique_ptr<WalletTransaction> fromJson(const nlohmann::ordered_json& json);

    // The booking day read from date, kept with the text it was read from so that reports and lists read each
    // date once and not on every redraw; a new date text is read again (wallet::bookingDay).
    struct ReadDate {
        QString from;
        std::optional<QDate> day;
    };
    mutable std::optional<ReadDate> readDate;
};

struct InstallmentPayment {
    double amount;
    LocalDateTime dueDate; // only its calendar day is used
    bool isPaid;
    std::optional<QString> paidTxId;

    InstallmentPayment(double amount, LocalDateTime dueDate, bool isPaid, std::optional<QString> paidTxId)
        : amount(amount), dueDate(dueDate), isPaid(isPaid), paidTxId(std::move(paidTxId)) {}

    std::unique_ptr<InstallmentPayment> clone() const { return std::make_unique<InstallmentPayment>(*this); }

    nlohmann::ordered_json toJson() const;
    static std::unique_ptr<InstallmentPayment> fromJson(const nlohmann::ordered_json& json);
};

struct InstallmentPlan {
    QString id;
    QString title;
    QString accountName;
    double totalAmount;
    PaymentList payments; // in due order; the index is a reminder's paymentIndex

    InstallmentPlan(QString id, QString title, QString accountName, double totalAmount, PaymentList payments)
        : id(std::move(id)), title(std::move(title)), accountName(std::move(accountName)), totalAmount(totalAmount),
          payments(std::move(payments)) {}

    std::unique_ptr<InstallmentPlan> clone() const;

    nlohmann::ordered_json toJson() const;
    static std::unique_ptr<InstallmentPlan> fromJson(const nlohmann::ordered_json& json);
};

// True for the installment schedule lines of older documents, which never counted in a balance although
// they carry no "countsInBalance" key.
bool isLegacyInstallmentLine(const QString& type, const QString& title);
