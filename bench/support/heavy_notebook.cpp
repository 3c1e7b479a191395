/*
 * Builds a made-up notebook from one seeded random generator, covering years × 365 days from 1
 * January 2016. Accounts come first because transactions and installment plans refer to them by
 * index; the day loop then fills tasks and appointments, and the plans add their reminders to
 * those same appointment lists. All sections share the generator and the id counter, so adding,
 * removing or moving one draw changes everything generated after it.
 */
#include "support/heavy_notebook.h"

#include <QDate>

#include <cmath>
#include <random>

namespace {
// The calls to pick below repeat the lengths of these tables as plain numbers (8, 6, 4 and 6), so
// change both together.
const char* const kTaskTitles[] = {"مراجعة تقرير الميزانية الشهرية",     "Call the bank about the card",
                                   "شراء هدية عيد ميلاد أحمد",           "Prepare the quarterly presentation",
                                   "تجديد رخصة القيادة قبل نهاية الشهر", "Book flights for the summer trip 🏖️",
                                   "الاتصال بالسباك لإصلاح التسريب",     "Read two chapters of the novel 📚"};
const char* const kApptTitles[] = {"اجتماع الفريق الأسبوعي",           "Dentist appointment", "موعد مع الطبيب",
                                   "Parent-teacher meeting at school", "غداء مع العائلة",     "Gym session 💪"};
const char* const kPriorities[] = {"🚨", "🔥", "⭐", "📌"};
// The order matters: index 0 and 1 are expenses, 2 and 3 deposits, 4 and 5 transfers, and the
// transaction loop derives its other fields from the same index.
const char* const kTxTitles[] = {"مصروف: بقالة ومستلزمات المنزل", "Expense: groceries and household",
                                 "إيداع: الراتب الشهري",          "Deposit: freelance project payment",
                                 "تحويل إلى حساب التوفير",        "Transfer to savings"};

// Hours 0 and 12 both show as 12: 0 gives "12:00 AM", 9 "09:00 AM", 12 "12:00 PM" and 15 "03:00
// PM".
QString slotLabel(int hour) {
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:00 %2").arg(h12, 2, 10, QLatin1Char('0')).arg(hour < 12 ? "AM" : "PM");
}

// Month and day are not padded, as in "2016-1-5". Tasks, appointments and reminders all use this
// form, so a reminder lands in the list its day already has.
QString dayKey(QDate d) {
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}
} // namespace

NotebookData makeHeavyNotebook(int years, std::uint32_t seed) {
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, both included, so n must be at least 1.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
    NotebookData d;
    d.weekStart = 6;
    d.defaultCurrency = &currencyByCode(u"SAR");
    d.ratesUpdated = LocalDateTime(2026, 3, 5, 9, 12, 44, 123, 456);
    int idCounter = 0;
    // One counter serves every prefix, so the last part never repeats across kinds. The first two
    // calls end in 1767950123456789_0 and 1767950123464708_1.
    auto id = [&](const char* prefix) {
        const int n = idCounter++;
        return QStringLiteral("%1_%2_%3").arg(prefix).arg(1767950123456789LL + n * 7919LL).arg(n);
    };

    for (int i = 0; i < 20; ++i)
        d.accounts.push_back(std::make_unique<WalletAccount>(
            QStringLiteral("acc_%1").arg(1700000000000LL + i),
            i % 2 ? QStringLiteral("Account %1").arg(i) : QStringLiteral("حساب رقم %1").arg(i),
            worldCurrencies()[i % 24], std::uniform_real_distribution<double>(-500, 50000)(rng)));
    for (const char* code : {"USD", "SAR", "EUR", "JOD"})
        d.savings[QString::fromLatin1(code)] = std::round(std::uniform_real_distribution<double>(0, 1e5)(rng)) / 100;

    const QDate start(2016, 1, 1);
    // Leap days are not counted, so ten years stop at 28 December 2025.
    const int days = years * 365;
    for (int day = 0; day < days; ++day) {
        const QDate date = start.addDays(day);
        const QString key = dayKey(date);
        // Tasks: about 5 a day counting the ones inside groups.
        TaskList& tasks = d.tasks[key];
        // One to five top-level entries, 3 on average; 17% of them get two to four children, which
        // adds about 1.5 tasks a day.
        for (int n = 1 + pick(5); n > 0; --n) {
            TaskList inside;
            if (chance(0.17))
                for (int s = 2 + pick(3); s > 0; --s)
                    inside.push_back(std::make_unique<TaskItem>(QString::fromUtf8(kTaskTitles[pick(8)]),
                                                                QString::fromUtf8(kPriorities[pick(4)]), id("t"),
                                                                chance(0.7)));
            // Decided before inside is moved away below. An empty list skips the second draw, and
            // only groups can carry the day key.
            const bool groupDone = !inside.empty() && chance(0.5);
            tasks.push_back(std::make_unique<TaskItem>(
                QString::fromUtf8(kTaskTitles[pick(8)]), QString::fromUtf8(kPriorities[pick(4)]), id("t"), chance(0.6),
                std::move(inside), groupDone ? std::optional(key) : std::nullopt));
        }
        // Appointments: about 2.6 a day.
        AppointmentList& appts = d.appointments[key];
        for (int n = pick(6); n > 0; --n)
            appts.push_back(std::make_unique<AppointmentItem>(QString::fromUtf8(kApptTitles[pick(6)]),
                                                              slotLabel(pick(24)), pick(3), id("a"), std::nullopt,
                                                              std::nullopt, pick(4) * 15));
    }
    // Transactions: about 1.5k a year.
    for (int i = 0; i < years * 1500; ++i) {
        // Days are drawn at random, so the transactions are not in date order.
        const QDate date = start.addDays(pick(days));
        const QString dateText = QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
        const WalletAccount& acc = *d.accounts[std::size_t(pick(20))];
        // One draw keeps title, label and flags consistent. Kinds 4 and 5 also fill the three
        // optional transfer fields, which stay empty for the others.
        const int kind = pick(6);
        const bool transfer = kind >= 4;
        d.transactions.push_back(std::make_unique<WalletTransaction>(
            acc.name, std::round(std::uniform_real_distribution<double>(1, 5000)(rng)) / 100, dateText, kind < 2,
            acc.currency->symbol, QString::fromUtf8(kTxTitles[kind]),
            QString::fromUtf8(kind < 2   ? (kind == 0 ? "مصروف" : "Expense")
                              : transfer ? "تحويل"
                                         : "إيداع"),
            id("tx"), true, transfer ? std::optional(QStringLiteral("savings:USD")) : std::nullopt,
            transfer ? std::optional(std::round(std::uniform_real_distribution<double>(1, 5000)(rng)) / 100)
                     : std::nullopt,
            transfer ? std::optional(QStringLiteral("$")) : std::nullopt));
    }
    // Installment plans with a reminder on the day of each payment.
    for (int p = 0; p < years * 6; ++p) {
        const QString planId = QStringLiteral("inst_%1").arg(1700000000000LL + p);
        const QDate first = start.addDays(pick(days));
        const double each = std::round(std::uniform_real_distribution<double>(50, 900)(rng) * 100) / 100;
        PaymentList payments;
        for (int k = 0; k < 24; ++k) {
            // Counted from the first date, not the previous payment: a plan starting on 31 January
            // falls on the last day of February, then returns to 31 March. Late plans run past the
            // generated days.
            const QDate due = first.addMonths(k);
            payments.push_back(
                std::make_unique<InstallmentPayment>(each, LocalDateTime(due), due < QDate(2026, 1, 1), std::nullopt));
            // The index passed along is zero-based while the title counts from one: k = 0 reads
            // "(1/24)". The shared planId ties the reminder to its plan.
            d.appointments[dayKey(due)].push_back(std::make_unique<AppointmentItem>(
                QStringLiteral("قسط: سيارة العائلة (%1/24)").arg(k + 1), slotLabel(9), 2, id("a"), planId, k));
        }
        d.installments.push_back(std::make_unique<InstallmentPlan>(planId, QStringLiteral("Family car / سيارة العائلة"),
                                                                   d.accounts[std::size_t(p % 20)]->name, each * 24,
                                                                   std::move(payments)));
    }
    return d;
}
