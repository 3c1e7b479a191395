#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

class TestScreenState : public QObject {
    Q_OBJECT
private slots:
    void firstRunMakesMainAccountAndSavings_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("accountName");
        QTest::newRow("arabic") << false << QStringLiteral("الحساب الرئيسي");
        QTest::newRow("english") << true << QStringLiteral("Main Account");
    }
    void firstRunMakesMainAccountAndSavings() {
        QFETCH(bool, english);
        QFETCH(QString, accountName);
        TarnwickScreenState state(english);
        state.initState();
        const NotebookData& data = state.data();
        QCOMPARE(data.isEnglish, english);
        QCOMPARE(int(data.accounts.size()), 1);
        QCOMPARE(data.accounts[0]->id, QStringLiteral("acc_1"));
        QCOMPARE(data.accounts[0]->name, accountName);
        QCOMPARE(data.accounts[0]->currency->code, QStringLiteral("USD"));
        QCOMPARE(data.savings.size(), std::size_t(1));
        QCOMPARE(*data.savings.find(QStringLiteral("USD")), 0.0);
        QCOMPARE(state.hourSlots.size(), 24);
        QCOMPARE(state.hourSlots.first(), QStringLiteral("12:00 AM"));
        QCOMPARE(state.hourSlots[13], QStringLiteral("01:00 PM"));
        state.dispose();
    }

    void textAndDirectionFollowTheLanguage() {
        TarnwickScreenState state(false);
        state.initState();
        QCOMPARE(state.t("عربي", "English"), QStringLiteral("عربي"));
        QCOMPARE(state.dir(), Qt::RightToLeft);
        QSignalSpy changed(&state, &TarnwickScreenState::changed);
        state.toggleLanguage();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.t("عربي", "English"), QStringLiteral("English"));
        QCOMPARE(state.dir(), Qt::LeftToRight);
    }

    void navigationTurnsAndDropsRequestsWhileTurning() {
        ScopedManualClock clock(LocalDateTime(2026, 3, 10, 15, 30));
        TarnwickScreenState state(true);
        state.initState();
        QCOMPARE(state.selectedDate.date(), QDate(2026, 3, 10));

        state.navigateToDate(LocalDateTime(2026, 3, 5, 18, 0));
        QVERIFY(state.turning);
        QVERIFY(!state.turnForward); // 10 → 5 March turns backwards
        QCOMPARE(state.selectedDate, LocalDateTime(2026, 3, 5));
        QCOMPARE(state.quickDate, LocalDateTime(2026, 3, 5));
        QCOMPARE(state.shownMonth, QDate(2026, 3, 1));

        state.navigateToDate(LocalDateTime(2026, 4, 20)); // dropped, not queued
        QCOMPARE(state.selectedDate.date(), QDate(2026, 3, 5));

        QTRY_VERIFY(!state.turning);
        state.navigateToDate(LocalDateTime(2026, 3, 5, 9, 0)); // same day: nothing happens
        QVERIFY(!state.turning);
        state.navigateToDate(LocalDateTime(2026, 4, 1));
        QVERIFY(state.turnForward);
        QCOMPARE(state.shownMonth, QDate(2026, 4, 1));
    }

    void disposingDuringATurnIsQuiet() {
        auto state = std::make_unique<TarnwickScreenState>(false);
        state->initState();
        state->navigateToDate(state->selectedDate.addDays(1));
        QVERIFY(state->turning);
        state.reset(); // the running turn's end must not touch a gone screen
        QTest::qWait(400);
    }

    void clockTickRedrawsWithoutSaving() {
        ScopedManualClock clock(LocalDateTime(2026, 1, 9, 0, 5, 9));
        TarnwickScreenState state(true);
        state.initState();
        QSignalSpy ticked(&state, &TarnwickScreenState::clockTicked);
        QSignalSpy changed(&state, &TarnwickScreenState::changed);
        const quint64 revision = state.data().revision;
        clock->advanceSeconds(1);
        QVERIFY(ticked.wait(2000));
        QCOMPARE(state.now, LocalDateTime(2026, 1, 9, 0, 5, 10));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(state.data().revision, revision);
    }
};

QTEST_GUILESS_MAIN(TestScreenState)
#include "test_screen_state.moc"
