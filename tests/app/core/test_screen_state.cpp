/*
 * Checks how a notebook screen's state loads, changes, saves and ends, driving TarnwickScreenState
 * without a window against real files in temporary folders. AppStorage is shared by the whole
 * process and takes its folder from APPDATA, so each change of that variable is followed by
 * reload() before a state is built. Tests that inspect files use DataFolder, which plants a
 * document and afterwards points the storage back at the empty home; the others start as a first
 * run. Tests that depend on dates or seconds install a manual clock before creating the state.
 */
#include "core/app_storage.h"
#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "support/page_turn.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

namespace {

// Every test runs with APPDATA in a temporary folder, never the user's real data folder.
QTemporaryDir& emptyHome() {
    // Built on the first call and kept until exit, so the path stays the same for every test even
    // though init() deletes the folder behind it.
    static QTemporaryDir home;
    return home;
}

void useEmptyHome() {
    qputenv("APPDATA", (emptyHome().path() + "/empty").toUtf8());
    AppStorage::reload();
}

// A data folder in a temporary APPDATA holding the given document text (none: no document).
class DataFolder {
public:
    explicit DataFolder(const QByteArray& document = {}) {
        QDir(dir_.path()).mkpath("Tarnwick");
        // Null and empty differ here: the default argument is null and leaves the folder without a
        // document, while an empty but non-null array would create an empty file.
        if (!document.isNull()) {
            // The file closes at the end of this block, so its text is flushed before reload()
            // below can look at it.
            QFile f(file());
            f.open(QIODevice::WriteOnly);
            f.write(document);
        }
        qputenv("APPDATA", dir_.path().toUtf8());
        AppStorage::reload();
    }
    // The destructor body runs before dir_ is destroyed, so the storage has moved to another
    // folder by the time this one is deleted.
    ~DataFolder() { useEmptyHome(); }
    QString folder() const { return dir_.path() + "/Tarnwick"; }
    QString file() const { return folder() + "/notebook_data.json"; }
    QByteArray written() const {
        QFile f(file());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QStringList damagedCopies() const {
        return QDir(folder()).entryList({"notebook_data.json.damaged-*"}, QDir::Files);
    }

private:
    QTemporaryDir dir_;
};

} // namespace

class TestScreenState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useEmptyHome(); }
    // QTest calls this before each test and each data row, so no row sees a document left by the
    // one before. The reload comes after the deletion, so the storage starts again from the
    // emptied folder.
    void init() {
        QDir(emptyHome().path()).removeRecursively();
        useEmptyHome();
    }
    void startFromTheDocumentOnDisk_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("mainAccount");
        QTest::addColumn<bool>("damagedCopy");
        QTest::addColumn<QByteArray>("writtenPart");
        QTest::newRow("first run") << QByteArray() << false << "الحساب الرئيسي" << false
                                   << QByteArray("\"savings\": {\n  \"USD\": 0.0\n }");
        QTest::newRow("english settings") << QByteArray(R"({"settings": {"isEnglish": true}})") << true
                                          << "Main Account" << false << QByteArray("\"isEnglish\": true");
        // One bad entry condemns the whole document: the task for 2026-1-9 is not carried over,
        // the default account replaces the list, and one damaged copy is kept beside the new file.
        QTest::newRow("accounts list holds a number")
            << QByteArray(R"({"accounts": [5], "tasks": {"2026-1-9": [{"title": "x", "priority": "⭐"}]}})") << false
            << "الحساب الرئيسي" << true << QByteArray("\"tasks\": {},");
        // Missing savings are filled in without treating the document as damaged: the EUR account
        // keeps its name, and a USD entry of 0.0 is added although no account uses USD.
        QTest::newRow("accounts but empty savings")
            << QByteArray(R"({"accounts": [{"id": "acc_9", "name": "Bank", "currency": "EUR", "balance": 12}],)"
                          R"( "savings": {}})")
            << false << "Bank" << false << QByteArray("\"savings\": {\n  \"USD\": 0.0\n }");
    }
    void startFromTheDocumentOnDisk() {
        QFETCH(QByteArray, document);
        QFETCH(bool, english);
        QFETCH(QString, mainAccount);
        QFETCH(bool, damagedCopy);
        QFETCH(QByteArray, writtenPart);
        DataFolder folder(document);
        QCOMPARE(AppStorage::savedEnglish(), english);
        {
            // The inner block ends the state before the file is read below, so the text compared
            // is what a finished screen leaves behind.
            TarnwickScreenState state(AppStorage::savedEnglish());
            state.initState();
            QCOMPARE(state.isEnglish(), english);
            QCOMPARE(state.data().accounts.front()->name, mainAccount);
            state.dispose();
        }
        QCOMPARE(folder.damagedCopies().size(), damagedCopy ? 1 : 0);
        const QByteArray written = folder.written();
        QVERIFY2(written.contains(writtenPart), written.constData());
    }

    void onlyRealChangesRewriteTheDocument() {
        DataFolder folder;
        TarnwickScreenState state(false);
        state.initState();
        AppStorage::waitForSaves(); // the first run's document is on the disk
        // The backup appears once a save replaces an existing document, so its presence tells a
        // second write from the first run's only one.
        const QString bak = folder.file() + ".bak";
        QVERIFY(!QFile::exists(bak)); // the first run had nothing to back up
        state.setViewState([&] { state.spreadIndex = 1; });
        state.navigateToDate(state.selectedDate.addDays(3));
        finishPageTurn(state);
        QVERIFY(!state.turning);
        QVERIFY(!QFile::exists(bak)); // navigation wrote nothing
        state.toggleLanguage();
        AppStorage::waitForSaves();  // saves run on their own thread
        QVERIFY(QFile::exists(bak)); // the language is saved at once
        QVERIFY(folder.written().contains("\"isEnglish\": true"));
        state.suspendPersist = true;
        // The new theme changes the data in memory only. Waiting for the save thread before
        // reading the file ensures that a save queued by mistake would show up.
        state.setState([&] { state.data().paperTheme = 2; });
        AppStorage::waitForSaves();
        QVERIFY(!folder.written().contains("\"paperTheme\": 2")); // a suspended screen never writes
    }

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
        // A failed QCOMPARE returns from the test, so checking the size first keeps the indexing
        // below within bounds.
        QCOMPARE(int(data.accounts.size()), 1);
        QCOMPARE(data.accounts[0]->id, QStringLiteral("acc_1"));
        QCOMPARE(data.accounts[0]->name, accountName);
        QCOMPARE(data.accounts[0]->currency->code, QStringLiteral("USD"));
        QCOMPARE(data.savings.size(), std::size_t(1));
        QCOMPARE(*data.savings.find(QStringLiteral("USD")), 0.0);
        state.dispose();
    }

    void textAndDirectionFollowTheLanguage() {
        TarnwickScreenState state(false);
        state.initState();
        QCOMPARE(state.t("عربي", "English"), QStringLiteral("عربي"));
        QCOMPARE(state.dir(), Qt::RightToLeft);
        // Attached after initState(), so the count of 1 covers the toggle alone and not signals
        // from start-up.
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

        // The time of day is dropped: 18:00 on 5 March is stored as the start of that day in both
        // selectedDate and quickDate, and shownMonth becomes 1 March.
        state.navigateToDate(LocalDateTime(2026, 3, 5, 18, 0));
        QVERIFY(state.turning);
        QVERIFY(!state.turnForward); // 10 → 5 March turns backwards
        QCOMPARE(state.selectedDate, LocalDateTime(2026, 3, 5));
        QCOMPARE(state.quickDate, LocalDateTime(2026, 3, 5));
        QCOMPARE(state.shownMonth, QDate(2026, 3, 1));

        state.navigateToDate(LocalDateTime(2026, 4, 20)); // dropped, not queued
        QCOMPARE(state.selectedDate.date(), QDate(2026, 3, 5));

        QSignalSpy finished(state.pageTurnController(), &QAbstractAnimation::finished);
        finishPageTurn(state);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!state.turning);
        QCOMPARE(state.selectedDate.date(), QDate(2026, 3, 5));
        // Days are compared without their time, so 09:00 on the day already selected starts no
        // turn. The April request after it is accepted because the earlier turn has ended.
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
        // QPointer becomes null when its object is destroyed, which lets the test see the
        // animation's end without holding a dangling pointer.
        QPointer<QVariantAnimation> turn = state->pageTurnController();
        QVERIFY(turn && turn->state() == QAbstractAnimation::Running);
        state.reset();  // the running turn's end must not touch a gone screen
        QVERIFY(!turn); // it went with the state, so it can never end later
    }

    void clockTickRedrawsWithoutSaving() {
        ScopedManualClock clock(LocalDateTime(2026, 1, 9, 0, 5, 9));
        TarnwickScreenState state(true);
        state.initState();
        QSignalSpy ticked(&state, &TarnwickScreenState::clockTicked);
        QSignalSpy changed(&state, &TarnwickScreenState::changed);
        // The revision is compared after the tick to show that a passing second leaves the
        // notebook data untouched.
        const quint64 revision = state.data().revision;
        clock->advanceSeconds(1);
        // Advancing the manual clock changes the time it reports; the tick itself arrives through
        // the event loop, which wait() runs for up to 2000 ms. The state then reads 0:05:10
        // instead of 0:05:09.
        QVERIFY(ticked.wait(2000));
        QCOMPARE(state.now, LocalDateTime(2026, 1, 9, 0, 5, 10));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(state.data().revision, revision);
    }
};

// A core application without a GUI is enough, since it supplies the event loop that timers and
// animations need.
QTEST_GUILESS_MAIN(TestScreenState)
#include "test_screen_state.moc"
