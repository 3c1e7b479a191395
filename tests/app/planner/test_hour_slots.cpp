/*
 * Checks the conversions between an hour of the day, its row label and typed time text. The label
 * tests run both ways, from hour to label and back, so the two directions have to agree. Each
 * data-driven test takes its rows from the matching _data slot. No GUI application is started, as
 * only numbers and text are compared.
 */
#include "planner/hour_slots.h"

#include <QTest>

using namespace planner;

class TestHourSlots : public QObject {
    Q_OBJECT
private slots:
    void slotLabels_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("label");
        QTest::newRow("midnight") << 0 << "12:00 AM";
        QTest::newRow("one") << 1 << "01:00 AM";
        QTest::newRow("nine") << 9 << "09:00 AM";
        QTest::newRow("noon") << 12 << "12:00 PM";
        QTest::newRow("13") << 13 << "01:00 PM";
        QTest::newRow("23") << 23 << "11:00 PM";
    }
    void slotLabels() {
        QFETCH(int, hour);
        QFETCH(QString, label);
        QCOMPARE(slotForHour(hour), label);
        QCOMPARE(hourOfSlot(label), hour);
    }

    // Index and hour are the same thing in hourSlots(): row 13 must hold the label of hour 13.
    void everyRowLabelRoundTrips() {
        QCOMPARE(hourSlots().size(), 24);
        for (int hour = 0; hour < 24; ++hour) {
            QCOMPARE(hourSlots().at(hour), slotForHour(hour));
            QCOMPARE(hourOfSlot(hourSlots().at(hour)), hour);
        }
    }

    void parsesLooseTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hour");
        QTest::newRow("spaces around") << "  07:00 PM  " << 19;
        QTest::newRow("one digit hour") << "9:30 PM" << 21;
        QTest::newRow("no space before PM") << "10:15PM" << 22;
        QTest::newRow("12 AM") << "12:00 AM" << 0;
        // Text that cannot be read gives 9, so 9 in these rows means the fallback: "7 PM" would
        // give 19 if a time without minutes were accepted.
        QTest::newRow("no minutes") << "7 PM" << 9;
        QTest::newRow("lower case") << "07:00 pm" << 9;
        QTest::newRow("empty") << "" << 9;
        QTest::newRow("three digit hour") << "100:00 AM" << 9;
        QTest::newRow("one digit minute") << "07:0 PM" << 9;
        // Unicode counts these as digits too, but they are not read here; if they were, the result
        // would be 19.
        QTest::newRow("arabic digits") << QString::fromUtf8("٠٧:٠٠ PM") << 9;
        QTest::newRow("trailing text") << "07:00 PM x" << 9;
    }
    void parsesLooseTexts() {
        QFETCH(QString, text);
        QFETCH(int, hour);
        QCOMPARE(hourOfSlot(text), hour);
    }

    // Unlike a row label, a time label has no leading zero on the hour, while the minute keeps two
    // digits: 9 and 5 give "9:05 AM".
    void timeLabels_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("label");
        QTest::newRow("after midnight") << 0 << 5 << "12:05 AM";
        QTest::newRow("last minute") << 23 << 59 << "11:59 PM";
        QTest::newRow("morning") << 9 << 5 << "9:05 AM";
        QTest::newRow("noon") << 12 << 0 << "12:00 PM";
    }
    void timeLabels() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, label);
        QCOMPARE(timeLabel(hour, minute), label);
    }

    // A row is matched by its exact text, which is stricter than hourOfSlot: that one accepts a
    // one-digit hour and spaces around the label.
    void onlyExactLabelsAreRows() {
        QVERIFY(isHourSlot("09:00 AM"));
        QVERIFY(!isHourSlot("9:00 AM"));
        QVERIFY(!isHourSlot(" 09:00 AM"));
    }
};

QTEST_GUILESS_MAIN(TestHourSlots)
#include "test_hour_slots.moc"
