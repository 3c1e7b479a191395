/*
 * Checks the date side of the planner: day keys, dates and clock text in English and Arabic, the
 * month grid, cell styles and the choice to turn to another day. Dates are passed in as arguments,
 * except in the todayKey check, which sets the current time through a manual clock. Several tests
 * come in pairs: the slot ending in _data fills a table, and Qt Test runs its partner once for
 * each row.
 */
#include "core/clock.h"
#include "core/day_keys.h"
#include "planner/calendar_grid.h"
#include "planner/date_text.h"

#include <QTest>

#include <stdexcept>

using namespace planner;

class TestCalendarDates : public QObject {
    Q_OBJECT
private slots:
    void dayKeysRoundTrip() {
        const QDateTime afternoon(QDate(2026, 3, 5), QTime(14, 30));
        // The time of day does not enter the key.
        QCOMPARE(dateKey(afternoon), QStringLiteral("2026-3-5"));
        QCOMPARE(dateKey(QDate(2025, 12, 25)), QStringLiteral("2025-12-25"));
        QCOMPARE(keyToDate(QStringLiteral("2026-3-5")), QDate(2026, 3, 5));
        // A key with leading zeros still names the day when read, but is never made.
        QCOMPARE(keyToDate(QStringLiteral("2026-01-09")), QDate(2026, 1, 9));
        QVERIFY(dateKey(QDate(2026, 1, 9)) != QStringLiteral("2026-01-09"));
        // Starts one second before the new year, so a single step changes day, month and year
        // together.
        ScopedManualClock clock(LocalDateTime(2026, 12, 31, 23, 59, 59));
        QCOMPARE(todayKey(), QStringLiteral("2026-12-31"));
        clock->advanceSeconds(1);
        QCOMPARE(todayKey(), QStringLiteral("2027-1-1")); // read at the moment of the call
    }

    void keysThatAreNotDays_data() {
        QTest::addColumn<QString>("key");
        // The rows cover three kinds of failure: a wrong number of parts, parts that are not plain
        // digits, and numbers that name no real day.
        QTest::newRow("empty") << QString();
        QTest::newRow("two parts") << QStringLiteral("2026-3");
        QTest::newRow("four parts") << QStringLiteral("2026-3-5-1");
        QTest::newRow("word") << QStringLiteral("someday");
        QTest::newRow("letter in day") << QStringLiteral("2026-3-x");
        // Lenient number parsing could read " 3" or "+3" as 3, so the parts need a stricter check
        // than a plain conversion.
        QTest::newRow("spaces") << QStringLiteral("2026- 3-5");
        QTest::newRow("sign") << QStringLiteral("2026-+3-5");
        QTest::newRow("month 13") << QStringLiteral("2026-13-1");
        QTest::newRow("30 February") << QStringLiteral("2026-2-30");
        // The year does not fit in a 32-bit int and must be refused, not wrapped round to another
        // year.
        QTest::newRow("huge") << QStringLiteral("99999999999-1-1");
    }
    void keysThatAreNotDays() {
        QFETCH(QString, key);
        // Both readers must refuse the same keys: one answers with an empty result, the other
        // throws.
        QVERIFY(!tryKeyToDate(key));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, keyToDate(key));
    }

    void fullDatesInBothLanguages() {
        const QDate friday(2026, 1, 9);
        // The flag picks the order as well as the words: the month precedes the day in English and
        // follows it in Arabic.
        QCOMPARE(formatFullDate(friday, true), QStringLiteral("Friday, Jan 9, 2026"));
        QCOMPARE(formatFullDate(friday, false), QStringLiteral("الجمعة، 9 يناير 2026"));
        QCOMPARE(monthTitle(QDate(2026, 1, 1), true), QStringLiteral("Jan 2026"));
        QCOMPARE(monthTitle(QDate(2026, 1, 1), false), QStringLiteral("يناير 2026"));
    }

    void liveClock_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("expected");
        const QDate day(2026, 1, 9);
        // Hour 0 shows as 12 AM, hour 12 as 12 PM and hour 13 as 1. Minutes and seconds are padded
        // to two digits but the hour is not, so 00:05:09 reads 12:05:09 and 13:00:00 reads
        // 1:00:00.
        QTest::newRow("after midnight, English")
            << QDateTime(day, QTime(0, 5, 9)) << true << QStringLiteral("Friday, Jan 9, 2026  |  12:05:09 AM");
        QTest::newRow("1 pm, Arabic") << QDateTime(day, QTime(13, 0, 0)) << false
                                      << QStringLiteral("الجمعة، 9 يناير 2026  |  1:00:00 م");
        QTest::newRow("noon, English") << QDateTime(day, QTime(12, 0, 0)) << true
                                       << QStringLiteral("Friday, Jan 9, 2026  |  12:00:00 PM");
        QTest::newRow("morning, Arabic") << QDateTime(day, QTime(11, 59, 59)) << false
                                         << QStringLiteral("الجمعة، 9 يناير 2026  |  11:59:59 ص");
    }
    void liveClock() {
        QFETCH(QDateTime, now);
        QFETCH(bool, english);
        QFETCH(QString, expected);
        QCOMPARE(formattedLiveClock(now, english), expected);
    }

    void weekdayRows_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("chosen"); // 0 = none
        QTest::addColumn<QStringList>("row");
        // With no choice made, the language decides: English weeks start on Sunday and Arabic
        // weeks on Saturday.
        QTest::newRow("English default") << true << 0 << QStringList{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
        QTest::newRow("Arabic default") << false << 0 << QStringList{"س", "ح", "ن", "ث", "ر", "خ", "ج"};
        // A chosen day overrides that default in both languages, and the language then affects
        // only the names.
        QTest::newRow("Monday in English") << true << 1 << QStringList{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
        QTest::newRow("Monday in Arabic") << false << 1 << QStringList{"ن", "ث", "ر", "خ", "ج", "س", "ح"};
    }
    void weekdayRows() {
        QFETCH(bool, english);
        QFETCH(int, chosen);
        QFETCH(QStringList, row);
        // Weekdays count from 1 for Monday to 7 for Sunday, as in QDate, so 0 is free to mean no
        // choice in the table and becomes nullopt here.
        const int start = effectiveWeekStart(chosen ? std::optional<int>(chosen) : std::nullopt, english);
        QStringList names;
        for (int weekday : weekdayRow(start))
            names << weekdayShort(weekday, english);
        QCOMPARE(names, row);
    }

    void monthGrids_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("weekStart");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("days");
        // The lead is (weekday of the 1st - week start + 7) % 7. 1 January 2026 is a Thursday, 4,
        // so a Saturday start, 6, gives (4 - 6 + 7) % 7 = 5.
        QTest::newRow("Jan 2026 from Saturday") << QDate(2026, 1, 1) << 6 << 5 << 31;
        QTest::newRow("Jan 2026 from Sunday") << QDate(2026, 1, 1) << 7 << 4 << 31;
        QTest::newRow("Jan 2026 from Thursday") << QDate(2026, 1, 1) << 4 << 0 << 31;
        // Six is the largest possible lead: the month begins one day before the week start.
        QTest::newRow("Jan 2026 from Friday") << QDate(2026, 1, 1) << 5 << 6 << 31;
        QTest::newRow("Feb 2024 leap") << QDate(2024, 2, 1) << 1 << 3 << 29;
        // A century year is a leap year only if 400 divides it, so 2100 has 28 days in February
        // and 2000 has 29.
        QTest::newRow("Feb 2100 not leap") << QDate(2100, 2, 1) << 1 << 0 << 28;
        QTest::newRow("Feb 2000 leap") << QDate(2000, 2, 1) << 1 << 1 << 29;
        // The month is given by its 17th, so the grid must count from the 1st whatever day it
        // receives.
        QTest::newRow("April") << QDate(2026, 4, 17) << 6 << 4 << 30; // 1 April 2026 is a Wednesday
    }
    void monthGrids() {
        QFETCH(QDate, month);
        QFETCH(int, weekStart);
        QFETCH(int, leading);
        QFETCH(int, days);
        const MonthGrid grid = monthGrid(month, weekStart);
        QCOMPARE(grid.leadingCells, leading);
        QCOMPARE(grid.days, days);
        QCOMPARE(grid.cellCount(), leading + days); // no trailing cells
        // Cells before the 1st answer 0. Where the lead is 0 this asks for cell -1, so a negative
        // index must answer 0 too.
        QCOMPARE(grid.dayAt(leading - 1), 0);
        QCOMPARE(grid.dayAt(leading), 1);
        QCOMPARE(grid.dayAt(grid.cellCount() - 1), days);
        // The first day sits under its own weekday.
        QCOMPARE(weekdayForColumn(weekStart, leading % 7), firstOfMonth(month).dayOfWeek());
    }

    void monthsRollOverTheYear() {
        QCOMPARE(previousMonth(QDate(2026, 1, 1)), QDate(2025, 12, 1));
        QCOMPARE(nextMonth(QDate(2025, 12, 31)), QDate(2026, 1, 1));
        // The result is the first of the month, so going back from 31 March cannot run into a
        // missing 31 February.
        QCOMPARE(previousMonth(QDate(2024, 3, 31)), QDate(2024, 2, 1));
    }

    void cellStyles() {
        // Selected wins over everything, and has no today border.
        QCOMPARE(dayCellStyle(true, true, true), (DayCellStyle{CellBackground::Selected, true, true, false}));
        // The second argument brings the tint and the third the today border, and the two combine.
        // The first flag of the style is set when either is on, and the second only for a selected
        // cell.
        QCOMPARE(dayCellStyle(false, true, true), (DayCellStyle{CellBackground::Tinted, true, false, true}));
        QCOMPARE(dayCellStyle(false, true, false), (DayCellStyle{CellBackground::Tinted, true, false, false}));
        QCOMPARE(dayCellStyle(false, false, true), (DayCellStyle{CellBackground::None, true, false, true}));
        QCOMPARE(dayCellStyle(false, false, false), (DayCellStyle{CellBackground::None, false, false, false}));
    }

    void dayTurns() {
        const QDateTime tenth(QDate(2026, 3, 10), QTime(15, 45));
        // Going from the 10th to the 5th is a backward turn. The target loses its 09:00 and
        // becomes midnight, and the shown month is given as its first day.
        const auto back = planDayTurn(tenth, QDateTime(QDate(2026, 3, 5), QTime(9, 0)), false);
        QVERIFY(back);
        QVERIFY(!back->forward);
        QCOMPARE(back->newDay, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        QCOMPARE(back->shownMonth, QDate(2026, 3, 1));
        const auto next = planDayTurn(tenth, tenth.addSecs(86400), false);
        QVERIFY(next && next->forward);
        QCOMPARE(next->shownMonth, QDate(2026, 3, 1));
        // Midnight is earlier than 15:45 but on the same date, so days are compared without their
        // times.
        QVERIFY(!planDayTurn(tenth, QDateTime(QDate(2026, 3, 10), QTime(0, 0)), false)); // same day
        // The target is a different day, yet no turn is planned while another is under way.
        QVERIFY(!planDayTurn(tenth, tenth.addDays(3), true));                            // a turn runs
    }
};

QTEST_GUILESS_MAIN(TestCalendarDates)
#include "test_calendar_dates.moc"
