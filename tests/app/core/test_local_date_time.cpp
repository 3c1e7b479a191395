/*
 * Fixes what LocalDateTime reads, writes and calculates, how the manual clock feeds Clock::now,
 * and in what order OrderedMap gives its entries. The table tests carry the formats: accepted
 * texts with the value they stand for, and refused ones that must fail through both parse
 * functions. Zoned texts are compared as instants, which keeps the result independent of the
 * machine's time zone.
 */
#include "core/clock.h"
#include "core/local_date_time.h"
#include "core/ordered_map.h"

#include <QTest>

class TestLocalDateTime : public QObject {
    Q_OBJECT
private slots:
    // Each row is checked in both directions. The fraction has three digits when the microseconds
    // are 0 and six otherwise: 120 ms gives .120, and a single microsecond gives .000001.
    void isoTextHasMillisecondsAndOptionalMicroseconds_data() {
        QTest::addColumn<LocalDateTime>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("microseconds") << LocalDateTime(2026, 3, 5, 14, 22, 10, 123, 456)
                                      << "2026-03-05T14:22:10.123456";
        QTest::newRow("midnight") << LocalDateTime(2026, 3, 5) << "2026-03-05T00:00:00.000";
        QTest::newRow("milliseconds only") << LocalDateTime(2026, 12, 31, 23, 59, 59, 120) << "2026-12-31T23:59:59.120";
        QTest::newRow("one microsecond") << LocalDateTime(2026, 1, 9, 0, 0, 0, 0, 1) << "2026-01-09T00:00:00.000001";
        QTest::newRow("small year") << LocalDateTime(33, 1, 2) << "0033-01-02T00:00:00.000";
    }
    void isoTextHasMillisecondsAndOptionalMicroseconds() {
        QFETCH(LocalDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(value.toIsoString(), text);
        QCOMPARE(LocalDateTime::parseIso(text), value);
    }

    void parsesIsoForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LocalDateTime>("expected");
        QTest::newRow("date only") << "2026-03-05" << LocalDateTime(2026, 3, 5);
        QTest::newRow("compact date") << "20260305" << LocalDateTime(2026, 3, 5);
        QTest::newRow("space and minutes") << "2026-03-05 14:22" << LocalDateTime(2026, 3, 5, 14, 22);
        QTest::newRow("compact time") << "2026-03-05T142210" << LocalDateTime(2026, 3, 5, 14, 22, 10);
        QTest::newRow("comma fraction") << "2026-03-05T14:22:10,5" << LocalDateTime(2026, 3, 5, 14, 22, 10, 500);
        // The seventh digit is cut off, not rounded: .1234569 gives 123 ms and 456 µs, where
        // rounding would give 457.
        QTest::newRow("long fraction truncated")
            << "2026-03-05T14:22:10.1234569" << LocalDateTime(2026, 3, 5, 14, 22, 10, 123, 456);
        QTest::newRow("leap day") << "2024-02-29T00:00:00.000" << LocalDateTime(2024, 2, 29);
    }
    void parsesIsoForms() {
        QFETCH(QString, text);
        QFETCH(LocalDateTime, expected);
        QCOMPARE(LocalDateTime::parseIso(text), expected);
    }

    void rejectsWhatIsNotADate_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "next Tuesday";
        // Single-digit months and days are how the notebook's day keys are written. They are no
        // ISO date, so a key must not be passed to this parser.
        QTest::newRow("day key") << "2026-1-9";
        QTest::newRow("month 13") << "2026-13-01";
        QTest::newRow("30 February") << "2026-02-30";
        QTest::newRow("hour 24") << "2026-03-05T24:00:00";
        QTest::newRow("trailing text") << "2026-03-05T10:00:00.000x";
        QTest::newRow("lone T") << "2026-03-05T";
        // These are decimal digits by Unicode, so a test such as QChar::isDigit would accept them.
        // The parser takes ASCII digits alone.
        QTest::newRow("arabic digits") << "٢٠٢٦-٠٣-٠٥";
    }
    void rejectsWhatIsNotADate() {
        QFETCH(QString, text);
        // The same text goes through both entry points: one returns an empty result, the other
        // throws.
        QVERIFY(!LocalDateTime::tryParseIso(text));
        QVERIFY_THROWS_EXCEPTION(DateFormatError, LocalDateTime::parseIso(text));
    }

    void zonedTextBecomesLocalTime() {
        // Noon UTC and 14:30 at +02:30 are the same instant. QDateTime counts in milliseconds, so
        // the 7 µs are added by hand.
        const qint64 utcMicros = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch() * 1000 + 7;
        QCOMPARE(LocalDateTime::parseIso(u"2026-03-05T12:00:00.000007Z"), LocalDateTime::fromEpochMicros(utcMicros));
        QCOMPARE(LocalDateTime::parseIso(u"2026-03-05T14:30:00.000007+02:30"),
                 LocalDateTime::fromEpochMicros(utcMicros));
    }

    void epochAndArithmetic() {
        const LocalDateTime t(2026, 1, 31, 23, 59, 59, 999, 999);
        QCOMPARE(LocalDateTime::fromEpochMicros(t.toEpochMicros()), t);
        // One microsecond carries through every field, from 31 January 23:59:59.999999 to midnight
        // of 1 February.
        QCOMPARE(t.addMicros(1), LocalDateTime(2026, 2, 1));
        QCOMPARE(t.addDays(1).date(), QDate(2026, 2, 1));
        QCOMPARE(LocalDateTime(2026, 3, 1).addSecs(-1), LocalDateTime(2026, 2, 28, 23, 59, 59));
        QVERIFY(LocalDateTime(2026, 1, 1, 0, 0, 0, 0, 1) > LocalDateTime(2026, 1, 1));
        // A default-constructed value is no date and must say so.
        QVERIFY(!LocalDateTime().isValid());
    }

    void manualClockDrivesNow() {
        ScopedManualClock clock(LocalDateTime(2026, 3, 5, 9, 30));
        QCOMPARE(Clock::now(), LocalDateTime(2026, 3, 5, 9, 30));
        // 90 seconds after 9:30:00 is 9:31:30. The 30 days then lead from 5 March to 4 April, as
        // March has 31 days.
        clock->advanceSeconds(90);
        QCOMPARE(Clock::now(), LocalDateTime(2026, 3, 5, 9, 31, 30));
        clock->advanceDays(30);
        QCOMPARE(Clock::now(), LocalDateTime(2026, 4, 4, 9, 31, 30));
        clock->advanceMicros(5);
        QCOMPARE(Clock::now().microsecond(), 5);
        QCOMPARE(Clock::nowEpochMillis(), Clock::now().toEpochMillis());
    }

    void orderedMapKeepsInsertionOrder() {
        OrderedMap<QString, int> map;
        map["2026-1-9"] = 1;
        map["2026-1-1"] = 2;
        map["2026-2-1"] = 3;
        map["2026-1-9"] = 4; // assigning keeps the place
        // The first erase reports that the key was there, the second that it is gone.
        QVERIFY(map.erase("2026-1-1"));
        QVERIFY(!map.erase("2026-1-1"));
        map["2026-1-1"] = 5; // inserting again goes to the end
        QStringList keys;
        for (const auto& [k, v] : map)
            keys << k + "=" + QString::number(v);
        QCOMPARE(keys, QStringList({"2026-1-9=4", "2026-2-1=3", "2026-1-1=5"}));
        QCOMPARE(*map.find("2026-2-1"), 3);
        // A missing key gives a null pointer, so a result must be checked before it is
        // dereferenced.
        QVERIFY(map.find("nope") == nullptr);
        QVERIFY(map.contains("2026-1-1"));
    }
};

QTEST_GUILESS_MAIN(TestLocalDateTime)
#include "test_local_date_time.moc"
