// The financial report: what counts where, periods, the lines and categories of the dialog, the suggestion and
// the transfer it prefills.

#include "core/notebook_data.h"
#include "wallet/installments.h"
#include "wallet/report.h"
#include "wallet_fixture.h"

#include <QtTest>

using namespace testsupport;
using wallet::Period;

namespace {

// Hands back the same reference it was given, so a call can wrap addTx and the caller can still
// change the line afterwards, as the yen and transfer lines do. The date is day/month/year text
// without padding.
WalletTransaction& dated(WalletTransaction& tx, const QString& date) {
    tx.date = date;
    return tx;
}

const QDate kToday(2026, 3, 15);

// March 2026 on "Cash" (USD): income 500, expenses 200 (Rent 150, Food 50), an installment of 100 paid, and
// another payment of 50 due at the end of the month.
std::unique_ptr<NotebookData> march() {
    // The plan's total of 150 is split into 100 due on 5 March and 50 due on the 31st. Only the
    // first is paid below, which leaves one payment on each side of the paid/due split.
    auto data = basicNotebook();
    dated(addTx(*data, "Cash", 500, false, "Deposit: Salary", "Deposit"), "1/3/2026");
    dated(addTx(*data, "Cash", 150, true, "Rent", "Expense"), "2/3/2026");
    // The spaces around the title are deliberate: the category lookup in monthWithInstallments
    // uses plain "Food".
    dated(addTx(*data, "Cash", 50, true, " Food ", "Expense"), "3/3/2026");
    wallet::addPlan(*data, "Car", "Cash", 150, {{100, LocalDateTime(2026, 3, 5)}, {50, LocalDateTime(2026, 3, 31)}},
                    true);
    wallet::setPaymentPaid(*data, *data->installments[0], 0, true, true, "5/3/2026");
    return data;
}

// Keeps the order of the report and joins only the English label and the amount. Tone, bold and
// the Arabic label are not in these texts, so tests check them on the lines themselves.
QStringList lineTexts(const std::vector<wallet::ReportLine>& lines) {
    QStringList texts;
    for (const auto& line : lines)
        texts << line.label.en + " = " + line.amount;
    return texts;
}

} // namespace

// Checks the report functions on plain data, with no widgets. Each test builds its own notebook or
// report, so tests can run in any order; they share nothing but the constant kToday.
class ReportTest : public QObject {
    Q_OBJECT

private slots:
    void monthWithInstallments() {
        auto data = march();
        const wallet::FinanceReport report = wallet::thisMonthReport(*data, kToday);
        QCOMPARE(report.income, 500.0);
        QCOMPARE(report.expenses, 200.0);
        QCOMPARE(report.installmentsPaid, 100.0);
        QCOMPARE(report.installmentsDue, 50.0); // due on the last day of the month
        // 500 income - 200 expenses - 100 paid installments = 200. The 50 still due is not taken
        // off here; it only lowers the "After installments" line to 150.
        QCOMPARE(report.net(), 200.0);
        // Rent and Food only: the paid installment has its own total and must not show up as a
        // category too.
        QCOMPARE(report.byCategory.size(), std::size_t(2));
        QCOMPARE(*report.byCategory.find("Food"), 50.0); // trimmed title
        const auto lines = wallet::reportLines(report, "$");
        QCOMPARE(lineTexts(lines),
                 (QStringList{"Deposits (income) = 500.00 $", "Expenses = 200.00 $", "Installments paid = 100.00 $",
                              "Surplus = 200.00 $", "Unpaid installments in this period = 50.00 $",
                              "After installments = 150.00 $"}));
        // The order of the lines is fixed: index 3 is the net, 4 the unpaid installments and 5
        // what is left after them. The tests address lines by these positions.
        QCOMPARE(lines[3].tone, wallet::LineTone::Green);
        QVERIFY(lines[3].bold && lines[5].bold && !lines[4].bold);
        QCOMPARE(lines[4].tone, wallet::LineTone::Amber);
        QCOMPARE(lines[1].label.ar, QStringLiteral("المصاريف"));

        const auto suggestion = wallet::suggestionFor(report.net(), 0, "$");
        QCOMPARE(suggestion.kind, wallet::SuggestionKind::SaveSurplus);
        QCOMPARE(suggestion.text.en, QStringLiteral("You have a surplus of 200.00 $. You can move it to savings 🐷"));
        QCOMPARE(suggestion.button->ar, QStringLiteral("تحويل إلى المدخرات"));

        // The figure is worked out from the notebook, not from the report above, so this also
        // checks that both arrive at the same net of 200.
        const auto figure = wallet::monthFigure(*data, kToday);
        QVERIFY(figure.surplus);
        QCOMPARE(figure.text.en, QStringLiteral("📅 This month: surplus 200.00 $"));
        QCOMPARE(figure.text.ar, QStringLiteral("📅 هذا الشهر: فائض 200.00 $"));

        // Paying the last payment moves it from due to paid; the net turns to a deficit after a big expense.
        wallet::setPaymentPaid(*data, *data->installments[0], 1, true, true, "20/3/2026");
        // Expenses become 200 + 400 = 600 and paid installments 100 + 50 = 150, so the net is 500
        // - 600 - 150 = -250.
        dated(addTx(*data, "Cash", 400, true, "Laptop", "Expense"), "21/3/2026");
        const auto after = wallet::thisMonthReport(*data, kToday);
        QCOMPARE(after.installmentsDue, 0.0);
        QCOMPARE(after.installmentsPaid, 150.0);
        // With nothing left to pay in the period, the unpaid and "After installments" lines drop
        // out and four remain.
        QCOMPARE(wallet::reportLines(after, "$").size(), std::size_t(4));
        QCOMPARE(wallet::reportLines(after, "$")[3].label.en, QStringLiteral("Deficit"));
        // The amount has no minus sign; the label "Deficit" alone tells the direction.
        QCOMPARE(wallet::reportLines(after, "$")[3].amount, QStringLiteral("250.00 $"));
        QCOMPARE(wallet::monthFigure(*data, kToday).text.en, QStringLiteral("📅 This month: deficit 250.00 $"));
    }

    void whatCountsAndInWhichCurrency() {
        auto data = basicNotebook();
        addAccount(*data, "Euro", "EUR", 0);
        dated(addTx(*data, "Euro", 100, false, "Deposit: Gift", "Deposit"), "1/3/2026");
        // Account deleted: "¥" counts as yen, an unknown symbol as the default currency.
        auto& yen = dated(addTx(*data, "Gone", 153, true, "Sushi", "Expense"), "2/3/2026");
        // No account is called "Gone", so the currency has to come from the line's own symbol. It
        // is set after addTx, through the reference that dated returned.
        yen.symbol = "¥";
        auto& odd = dated(addTx(*data, "Gone", 7, true, "Odd", "Expense"), "2/3/2026");
        odd.symbol = "XX";
        // Skipped: a transfer, an information-only line, an unreadable date, a line outside the month.
        auto& transfer = dated(addTx(*data, "Cash", 40, false, "Transfer", "Transfer"), "2/3/2026");
        transfer.toRef = "savings:USD";
        dated(addTx(*data, "Cash", 9, true, "Info", "Expense", false), "2/3/2026");
        // Year-first text is not the day/month/year form the report reads, so the line is left out
        // although its day lies in March.
        dated(addTx(*data, "Cash", 9, true, "Undated", "Expense"), "2026-03-02");
        // The first day after the period, which pins down the upper end of the month.
        dated(addTx(*data, "Cash", 9, true, "April", "Expense"), "1/4/2026");
        // An installment line whose plan was deleted still counts as an installment by its label.
        dated(addTx(*data, "Cash", 30, true, "دفعة قسط: Car (1/3)", "قسط"), "3/3/2026");

        const auto report = wallet::thisMonthReport(*data, kToday);
        QCOMPARE(wallet::txCurrency(*data, yen).code, QStringLiteral("JPY"));
        QCOMPARE(wallet::txCurrency(*data, odd).code, QStringLiteral("USD"));
        // The euro line is converted at 0.92 euros to the dollar, about 108.70 $. Converted
        // amounts are compared with a tolerance because the division is not exact in a double.
        QVERIFY(qAbs(report.income - 100 / 0.92) < 1e-9);
        // 153 yen make 1 $, and the line with the unknown symbol counts as 7 $, together 8. Had
        // either skipped expense of 9 slipped in, the sum would be 17.
        QVERIFY(qAbs(report.expenses - 8.0) < 1e-9);
        QCOMPARE(report.installmentsPaid, 30.0);
        // Sushi and Odd; the line of the deleted plan is an installment and gets no category.
        QCOMPARE(report.byCategory.size(), std::size_t(2));

        // Reports are in the default currency at today's rates.
        data->defaultCurrency = &currencyByCode(QStringLiteral("EUR"));
        // The default currency is looked up on each call, so the same notebook now gives the euro
        // income as 100 again.
        QVERIFY(qAbs(wallet::thisMonthReport(*data, kToday).income - 100) < 1e-9);
    }

    void periods() {
        // Presets 0, 1 and 2 are the current month, the previous month and the current year, each
        // with both its first and last day included.
        QCOMPARE(wallet::presetPeriod(0, QDate(2026, 2, 10)), (Period{QDate(2026, 2, 1), QDate(2026, 2, 28)}));
        // One month back from January must also step the year back.
        QCOMPARE(wallet::presetPeriod(1, QDate(2026, 1, 31)), (Period{QDate(2025, 12, 1), QDate(2025, 12, 31)}));
        // 31 March has no counterpart in February, so the period must end on that month's real
        // last day, the 29th in the leap year 2024.
        QCOMPARE(wallet::presetPeriod(1, QDate(2024, 3, 31)), (Period{QDate(2024, 2, 1), QDate(2024, 2, 29)}));
        QCOMPARE(wallet::presetPeriod(2, QDate(2026, 6, 6)), (Period{QDate(2026, 1, 1), QDate(2026, 12, 31)}));
        QCOMPARE(wallet::periodText({QDate(2026, 3, 1), QDate(2026, 3, 31)}).en,
                 QStringLiteral("From 1/3/2026 to 31/3/2026"));
        QCOMPARE(wallet::periodText({QDate(2026, 3, 1), QDate(2026, 3, 31)}).ar,
                 QStringLiteral("من 1/3/2026 إلى 31/3/2026"));
        QCOMPARE(wallet::presetLabel(3).en, QStringLiteral("Custom…"));

        auto data = basicNotebook();
        dated(addTx(*data, "Cash", 10, true, "Late January", "Expense"), "31/1/2026");
        dated(addTx(*data, "Cash", 20, true, "Early February", "Expense"), "1/2/2026");
        // The two expenses lie on either side of a month boundary. January must give 10 both as
        // the current month seen from 20 January and as the previous month seen from 20 February.
        QCOMPARE(wallet::buildReport(*data, wallet::presetPeriod(0, QDate(2026, 1, 20))).expenses, 10.0);
        QCOMPARE(wallet::buildReport(*data, wallet::presetPeriod(1, QDate(2026, 2, 20))).expenses, 10.0);
        // First and last day are the same and both count, so a period of one day still finds its
        // line.
        QCOMPARE(wallet::buildReport(*data, {QDate(2026, 2, 1), QDate(2026, 2, 1)}).expenses, 20.0);
    }

    void topSixCategoriesInStableOrder() {
        wallet::FinanceReport report;
        // Seven categories for six places: E, the smallest, falls out. C and D tie at 30 and must
        // come out with C still first.
        const QList<std::pair<QString, double>> met{{"A", 10}, {"B", 70}, {"C", 30}, {"D", 30},
                                                    {"E", 5},  {"F", 60}, {"G", 40}};
        for (const auto& [name, amount] : met)
            report.byCategory[name] = amount;
        const auto top = wallet::topCategories(report);
        QCOMPARE(top.size(), std::size_t(6));
        QStringList names;
        for (const auto& entry : top)
            names << entry.first;
        QCOMPARE(names, (QStringList{"B", "F", "G", "C", "D", "A"}));
    }

    void suggestionThresholds_data() {
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("savings");
        // The enum travels as an int, a type Qt's test data handles without any registration.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("tiny deficit") << -0.004 << 100.0 << int(wallet::SuggestionKind::None) << "";
        // The limit itself is not enough: 0.005 gives no suggestion, while 0.006 in the next row
        // does and is written rounded as 0.01 $.
        QTest::newRow("tiny surplus") << 0.005 << 0.0 << int(wallet::SuggestionKind::None) << "";
        QTest::newRow("surplus") << 0.006 << 0.0 << int(wallet::SuggestionKind::SaveSurplus)
                                 << "You have a surplus of 0.01 $. You can move it to savings 🐷";
        // The text names the whole deficit of 300, although savings hold only 100; the smaller sum
        // appears later, in the prefilled transfer.
        QTest::newRow("deficit, savings") << -300.0 << 100.0 << int(wallet::SuggestionKind::CoverDeficit)
                                          << "You have a deficit of 300.00 $. You can cover it from savings";
        // Savings of 0.004 would be written as 0.00, so they count as empty.
        QTest::newRow("deficit, empty savings") << -300.0 << 0.004 << int(wallet::SuggestionKind::DeficitNoSavings)
                                                << "You have a deficit of 300.00 $, and savings are empty.";
    }
    void suggestionThresholds() {
        QFETCH(double, net);
        QFETCH(double, savings);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const auto suggestion = wallet::suggestionFor(net, savings, "$");
        QCOMPARE(int(suggestion.kind), kind);
        QCOMPARE(suggestion.text.en, text);
        // A button belongs only to the two kinds that lead to a transfer.
        QCOMPARE(suggestion.button.has_value(),
                 kind == int(wallet::SuggestionKind::SaveSurplus) || kind == int(wallet::SuggestionKind::CoverDeficit));
    }

    void zeroNetIsWrittenWithoutSign() {
        wallet::FinanceReport report;
        report.income = 0.0;
        report.expenses = 0.0;
        const auto lines = wallet::reportLines(report, "$");
        // A net of exactly zero is on the surplus side.
        QCOMPARE(lines[3].label.en, QStringLiteral("Surplus"));
        QCOMPARE(lines[3].amount, QStringLiteral("0.00 $"));
    }

    void coverDeficitFromSavings() {
        auto data = basicNotebook(); // savings {"USD": 0}
        QVERIFY(!wallet::suggestCoverDeficit(*data, 300));
        data->savings["USD"] = 100;
        // The transfer is the smaller of deficit and savings: 100 for a deficit of 300, and 30 for
        // one of 30.
        QCOMPARE(*wallet::suggestCoverDeficit(*data, 300), (wallet::TransferPrefill{100, "savings:USD", "Cash"}));
        QCOMPARE(*wallet::suggestCoverDeficit(*data, 30), (wallet::TransferPrefill{30, "savings:USD", "Cash"}));
        // Without money in the default currency, the entry worth most in it pays, in its own currency.
        data->savings["USD"] = 0;
        data->savings["EUR"] = 50; // about 54.35 $
        data->savings["GBP"] = 79; // 100 $
        // 79 pounds are worth 100 $ and beat the euros at about 54.35 $. The deficit of 10 $ is
        // then 10 × 0.79 = 7.9 pounds.
        const auto fromPounds = *wallet::suggestCoverDeficit(*data, 10);
        QCOMPARE(fromPounds.from, QStringLiteral("savings:GBP"));
        QVERIFY(qAbs(fromPounds.amount - 7.9) < 1e-9);
    }

    void saveSurplusFromTheFirstAccount() {
        auto data = basicNotebook(); // "Cash" USD 100, savings {"USD": 0}
        QCOMPARE(wallet::suggestSaveSurplus(*data, 40), (wallet::TransferPrefill{40, "Cash", "savings:USD"}));
        QCOMPARE(wallet::suggestSaveSurplus(*data, 400).amount, 100.0); // no more than a positive balance
        data->accounts[0]->balance = -5;
        // A negative balance sets no cap, so the full 400 is proposed.
        QCOMPARE(wallet::suggestSaveSurplus(*data, 400).amount, 400.0);
        // A euro account: the surplus in euros, into the euro savings when there are some, else the first entry.
        data->accounts.insert(
            data->accounts.begin(),
            std::make_unique<WalletAccount>("acc_2", "Bank", currencyByCode(QStringLiteral("EUR")), 1000.0));
        // "Bank" was inserted at the front, so it is now the first account and pays. 100 $ are 92
        // euros, well under its balance of 1000.
        auto toFirst = wallet::suggestSaveSurplus(*data, 100);
        QCOMPARE(toFirst.from, QStringLiteral("Bank"));
        QCOMPARE(toFirst.to, QStringLiteral("savings:USD"));
        QVERIFY(qAbs(toFirst.amount - 92) < 1e-9);
        // An entry at zero is enough: what matters is that the currency has an entry, not what it
        // holds.
        data->savings["EUR"] = 0;
        QCOMPARE(wallet::suggestSaveSurplus(*data, 100).to, QStringLiteral("savings:EUR"));
    }
};

QTEST_GUILESS_MAIN(ReportTest)
#include "test_report.moc"
