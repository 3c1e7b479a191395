// The rules behind the settings dialog and the assistant chip: the default-currency change and the day's
// summary text.

#include "core/notebook_data.h"
#include "planner/date_text.h"
#include "settings/assistant_summary.h"
#include "settings/default_currency.h"
#include "settings/settings_texts.h"

#include <QtTest>

namespace {

// Appends, so call order is index order: the first account a test adds is the one it later reads
// as accounts[0].
void addAccount(NotebookData& data, const QString& id, const QString& name, const char* code, double balance) {
    data.accounts.push_back(
        std::make_unique<WalletAccount>(id, name, currencyByCode(QString::fromLatin1(code)), balance));
}

// Returns the task itself, which its unique_ptr keeps on the heap. The reference therefore stays
// good when later calls grow the day's list, as summaryOfADay relies on, and ends only when the
// item leaves that list. The first task of a day also creates its list.
TaskItem& addTask(NotebookData& data, const QString& day, const QString& title, bool done = false) {
    auto& list = data.tasks[day];
    list.push_back(std::make_unique<TaskItem>(title, QStringLiteral("🔥"), std::nullopt, done));
    return *list.back();
}

// The day is a key without leading zeros, such as 2026-1-9, and the slot is the text that the
// summary prints before the title.
void addAppointment(NotebookData& data, const QString& day, const QString& slot, const QString& title) {
    data.appointments[day].push_back(std::make_unique<AppointmentItem>(title, slot, 1));
}

} // namespace

// Each test builds its own NotebookData, so the slots can run alone or in any order. QtTest runs a
// slot once for each row that its namesake ending in _data adds.
class SettingsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void mainAccountMovesToTheNewCurrency() {
        NotebookData data;
        // Only the euro rate is set. The expected 92.00 is 100.00 / 1 × 0.92, so the dollar must
        // count as 1 without an entry made here.
        data.rates.insertOrAssign(QStringLiteral("EUR"), 0.92);
        addAccount(data, "acc_1", "Main Account", "USD", 100.0);
        addAccount(data, "acc_2", "Cash", "USD", 50.0);
        data.savings.insertOrAssign(QStringLiteral("USD"), 10.0);

        // The result holds a value only when a balance was converted. The default currency changes
        // either way.
        const auto conversion = settings::changeDefaultCurrency(data, currencyByCode(u"EUR"));
        QCOMPARE(data.defaultCurrency->code, QStringLiteral("EUR"));
        QVERIFY(conversion);
        QCOMPARE(data.accounts[0]->balance, 92.0);
        QCOMPARE(data.accounts[0]->currency->code, QStringLiteral("EUR"));
        // Only the main account moves.
        QCOMPARE(data.accounts[1]->balance, 50.0);
        QCOMPARE(data.accounts[1]->currency->code, QStringLiteral("USD"));
        // Savings keep their own currency: the 10.0 stays under the dollar key, unconverted.
        QCOMPARE(*data.savings.find(QStringLiteral("USD")), 10.0);

        // The message is built from the conversion record alone, in both languages at once, with
        // two decimals even for whole amounts.
        const auto message = settings::conversionMessage(*conversion);
        QCOMPARE(message.en, QStringLiteral("Converted \"Main Account\" from 100.00 $ to 92.00 € (approximate rate)"));
        QCOMPARE(message.ar, QStringLiteral("تم تحويل رصيد \"Main Account\" من 100.00 $ إلى 92.00 € (سعر تقريبي)"));
    }

    void sameCurrencyOrNoAccountOnlySetsTheDefault() {
        NotebookData data;
        // The third decimal matters: a same-currency change that still went through the rounding
        // would leave 33.33, and the balance check below would fail.
        addAccount(data, "acc_1", "الحساب الرئيسي", "EUR", 33.333);
        QVERIFY(!settings::changeDefaultCurrency(data, currencyByCode(u"EUR")));
        QCOMPARE(data.defaultCurrency->code, QStringLiteral("EUR"));
        QCOMPARE(data.accounts[0]->balance, 33.333);

        // With no account there is nothing to convert. The default must still change, and no
        // account may be created for it.
        NotebookData empty;
        QVERIFY(!settings::changeDefaultCurrency(empty, currencyByCode(u"ILS")));
        QCOMPARE(empty.defaultCurrency->code, QStringLiteral("ILS"));
        QVERIFY(empty.accounts.empty());
    }

    void balanceIsRoundedToCents_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("expected");
        // 0.125 is exact in binary, so 12.5 cents is a true tie, and rates of 1 leave the rounding
        // as the only thing tested.
        QTest::newRow("half up") << 0.125 << 1.0 << 1.0 << 0.13;
        QTest::newRow("negative half away from zero") << -0.125 << 1.0 << 1.0 << -0.13;
        // The amount is divided by the first rate and multiplied by the second: 10.0 / 3.0 × 1.0 =
        // 3.333…, which rounds to 3.33.
        QTest::newRow("below half") << 10.0 << 3.0 << 1.0 << 3.33;
        QTest::newRow("above half") << 20.0 << 3.0 << 1.0 << 6.67;
        // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing at zero, so this
        // row needs an exact 0.
        QTest::newRow("zero") << 0.0 << 0.92 << 3.7 << 0.0;
        QTest::newRow("large") << 1'000'000.0 << 1.0 << 89.5 << 89'500'000.0;
    }

    void balanceIsRoundedToCents() {
        QFETCH(double, balance);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, expected);
        // The result is in whole currency units rounded to two decimals, not a count of cents:
        // 20.0 from rate 3.0 to 1.0 gives 6.67, not 667.
        QCOMPARE(settings::convertBalanceToCents(balance, from, to), expected);
    }

    void shortestDecimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Whole values keep one decimal, so 100 reads 100.0.
        QTest::newRow("whole") << 100.0 << "100.0";
        QTest::newRow("half") << 92.5 << "92.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative") << -12.75 << "-12.75";
        QTest::newRow("tenth stays short") << 0.1 << "0.1";
        // In doubles 0.1 + 0.2 is not the same number as 0.3, and 17 digits are needed for the
        // text to read back as the same value.
        QTest::newRow("sum of tenths keeps its digits") << 0.1 + 0.2 << "0.30000000000000004";
        // This row and the next pin the switch of notation: 1e20 is still written out in full,
        // 1e21 takes an exponent and then gets no added .0.
        QTest::newRow("large whole") << 1e20 << "100000000000000000000.0";
        QTest::newRow("exponent above") << 1e21 << "1e+21";
        // The exponent has no padding: e-7, where printf formats would give e-07.
        QTest::newRow("tiny") << 1.5e-7 << "1.5e-7";
    }

    void shortestDecimal() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(settings::shortestDecimal(value), text);
    }

    void summaryOfADay() {
        NotebookData data;
        // This date has to find the lists stored under 2026-1-9, so the lookup key must be built
        // without leading zeros.
        const QDate day(2026, 1, 9);
        TaskItem& a = addTask(data, "2026-1-9", "A");
        // The subtask is expected right after its parent and on the same level: A, B, then C.
        a.subtasks.push_back(std::make_unique<TaskItem>("B", QStringLiteral("🔥")));
        addTask(data, "2026-1-9", "C", true); // done: listed the same way
        addTask(data, "2026-1-10", "other day");
        // The slots come out in order of time. Sorting them as plain text would put 02:00 PM
        // before 09:00 AM and fail here.
        addAppointment(data, "2026-1-9", "09:00 AM", "T");
        addAppointment(data, "2026-1-9", "02:00 PM", "U");
        // Balances in the summary use the short form, 120.5, unlike the conversion message with
        // its two decimals.
        addAccount(data, "acc_1", "N", "USD", 120.5);
        addAccount(data, "acc_2", "صندوق", "EUR", 100.0);

        // The Arabic comma joins tasks and appointments in the English text too, while accounts
        // are parted by a bar. Names and titles are never translated.
        QCOMPARE(settings::assistantSummary(data, day, true),
                 "Daily Summary for " + planner::formatFullDate(day, true) +
                     ":\n"
                     "Tasks: A، B، C\n"
                     "Appointments: 09:00 AM: T، 02:00 PM: U\n"
                     "Financial Accounts: N: 120.5 $ | صندوق: 100.0 €\n"
                     "Help me organize my schedule and expenses for today.\n");
        QCOMPARE(settings::assistantSummary(data, day, false), "ملخص يوم " + planner::formatFullDate(day, false) +
                                                                   ":\n"
                                                                   "المهام: A، B، C\n"
                                                                   "المواعيد: 09:00 AM: T، 02:00 PM: U\n"
                                                                   "الحسابات المالية: N: 120.5 $ | صندوق: 100.0 €\n"
                                                                   "ساعدني في تنظيم يومي ومصاريف اليوم.\n");
    }

    void summaryOfAnEmptyDay() {
        NotebookData data;
        const QDate day(2026, 3, 1);
        const QStringList lines = settings::assistantSummary(data, day, true).split('\n');
        QCOMPARE(lines.size(), 6); // five lines, each ended by a line feed
        // The headings stay when there is nothing to list, including the space after the colon.
        QCOMPARE(lines[1], QStringLiteral("Tasks: "));
        QCOMPARE(lines[2], QStringLiteral("Appointments: "));
        QCOMPARE(lines[3], QStringLiteral("Financial Accounts: "));
        QCOMPARE(lines[5], QString());
    }

    void copiedMessageNamesTheAssistant() {
        const auto message = settings::summaryCopiedMessage("https://gemini.google.com/app");
        QCOMPARE(message.en,
                 QStringLiteral("✅ Summary copied! Open https://gemini.google.com/app and paste (Ctrl+V)."));
        QCOMPARE(
            message.ar,
            QStringLiteral("✅ تم نسخ ملخص يومك ومصاريفك! افتح https://gemini.google.com/app والصقه مباشرة (Ctrl+V)."));
    }

    // The autostart switch says what it does on the system the program runs on; here that is the desktop session.
    void autoStartLabelNamesTheSystemsEntry() {
        using platform::AutoStartPlace;
        // Passing the place explicitly lets the Windows wording be checked on any system.
        const Bilingual windows = settings::texts::autoStartLabel(AutoStartPlace::WindowsStartup);
        QCOMPARE(windows.en, QStringLiteral("🖥️ Start with Windows (next to the clock):"));
        QCOMPARE(windows.ar,
                 QStringLiteral("🖥️ التشغيل مع بدء ويندوز (بجانب الساعة):"));
        // The selector is invisible in an editor. If it were lost from both the label and the
        // literal above, the comparison would still pass, so it is checked by its code.
        QVERIFY(windows.en.contains(QChar(0xFE0F))); // the monitor emoji with its variation selector
        QCOMPARE(settings::texts::autoStartLabel(), settings::texts::autoStartLabel(AutoStartPlace::DesktopSession));
        QCOMPARE(settings::texts::autoStartLabel().en,
                 QStringLiteral("🖥️ Start with the desktop session (in the tray):"));
    }
};

// The guiless main creates only a QCoreApplication, so these tests cannot create widgets. The moc
// include below is needed because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(SettingsRulesTest)
#include "test_settings_rules.moc"
