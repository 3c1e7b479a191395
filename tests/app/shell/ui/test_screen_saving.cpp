// What the notebook screen writes to the document: view changes (a page turn, another spread) leave the file
// alone, a language switch rewrites it at once, and the first save waits for the first frame without ever being
// lost. And what it draws of the stored document, though it makes its views before the document is loaded.
#include "core/app_storage.h"
#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/header_bar.h"
#include "core/ui/index_tabs.h"
#include "core/ui/paper_theme.h"
#include "planner/ui/mini_calendar.h"
#include "planner/ui/planner_spread.h"
#include "planner/ui/tasks_list_view.h"
#include "shell/ui/tarnwick_screen.h"
#include "support/page_turn.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

struct FileStamp {
    QDateTime modified;
    QByteArray text;
    static FileStamp of(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return {QFileInfo(path).fileTime(QFileDevice::FileModificationTime), file.readAll()};
    }
};

} // namespace

class TestScreenSaving : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        qputenv("APPDATA", home.path().toLocal8Bit());
        AppStorage::init();
        QVERIFY(AppStorage::file());
    }

    void viewChangesDoNotRewriteTheDocument() {
        ScopedManualClock clock(LocalDateTime(2026, 3, 10, 9, 0));
        TarnwickScreen screen(false);
        screen.resize(1366, 788);
        screen.show();
        const QString path = *AppStorage::file();
        AppStorage::waitForSaves();   // saves run on their own thread
        QVERIFY(QFile::exists(path)); // the first save of the screen
        const FileStamp before = FileStamp::of(path);

        MiniCalendarGrid* grid = screen.plannerSpread()->calendar()->grid();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->centreOfDay(5));
        QVERIFY(screen.state().turning);
        finishPageTurn(screen.state());
        QVERIFY(!screen.state().turning);
        screen.plannerSpread()->calendar()->nextButton()->click();
        QTest::mouseClick(screen.indexTabs()->tab(1), Qt::LeftButton);
        QCOMPARE(screen.state().spreadIndex, 1);
        QTest::mouseClick(screen.indexTabs()->tab(0), Qt::LeftButton);

        const FileStamp after = FileStamp::of(path);
        QCOMPARE(after.modified, before.modified);
        QCOMPARE(after.text, before.text);

        // The language switch is saved at once, and the settings say so.
        QTest::mouseClick(screen.header()->languagePill(), Qt::LeftButton);
        AppStorage::waitForSaves();
        const FileStamp switched = FileStamp::of(path);
        QVERIFY(switched.text != before.text);
        QVERIFY(switched.text.contains("\"isEnglish\": true") || switched.text.contains("\"isEnglish\":true"));
        QVERIFY(switched.modified >= before.modified);
    }

    // A document whose savings are empty is written back with the dollar entry: once the first frame is on the
    // screen, or before any other file operation when the screen is never shown.
    void viewsMadeBeforeTheDocumentLoadsDrawIt_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("tasksTitle");
        QTest::newRow("Arabic, warm cream")
            << QByteArray(R"({"isEnglish": false, "paperTheme": 0})") << 0 << QStringLiteral("المهام اليومية");
        QTest::newRow("English, dark") << QByteArray(R"({"isEnglish": true, "paperTheme": 2})") << 2
                                       << QStringLiteral("Daily Tasks");
    }
    // The screen makes its planner pages before its state loads the document (whose records may still be read on
    // another thread then): once loaded, the pages show its tasks, in its language, on its paper.
    void viewsMadeBeforeTheDocumentLoadsDrawIt() {
        QFETCH(QByteArray, settings);
        QFETCH(int, theme);
        QFETCH(QString, tasksTitle);
        ScopedManualClock clock(LocalDateTime(2026, 3, 10, 9, 0));
        {
            QFile file(*AppStorage::file());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(R"({"settings": )" + settings +
                       R"(, "tasks": {"2026-3-10": [{"title": "Water the plants", "priority": "⭐"},)"
                       R"( {"title": "Call the bank", "priority": "🔥", "isDone": true}]}})");
        }
        AppStorage::reload();
        TarnwickScreen screen(AppStorage::savedEnglish());
        const auto* list = screen.plannerSpread()->findChild<TaskListView*>();
        QVERIFY(list);
        QCOMPARE(list->rows().size(), std::size_t(2));
        QCOMPARE(list->rows()[0].task->title, QStringLiteral("Water the plants"));
        QCOMPARE(list->rows()[1].task->title, QStringLiteral("Call the bank"));
        const auto* title = screen.plannerSpread()->findChild<QLabel*>(QStringLiteral("tasksTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), tasksTitle);
        QCOMPARE(title->styleSheet(), QStringLiteral("color: %1;").arg(paperTheme(theme).ink.name()));
        QCOMPARE(list->layoutDirection(), tasksTitle == "Daily Tasks" ? Qt::LeftToRight : Qt::RightToLeft);
    }

    void firstSaveWaitsForTheFirstFrameAndIsNeverLost() {
        const QString path = *AppStorage::file();
        const QByteArray stored = R"({"version": 1, "accounts": [{"id": "acc_9", "name": "Cash", "currency": "USD",)"
                                  R"( "balance": 5.0}], "savings": {}})";
        const QByteArray written = "\"savings\": {\n  \"USD\": 0.0\n }";
        auto store = [&] {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(stored);
            file.close();
            AppStorage::reload();
        };

        store();
        {
            TarnwickScreen screen(true);
            QCOMPARE(FileStamp::of(path).text, stored); // nothing before the first frame
            screen.resize(1366, 788);
            screen.show();
            QTRY_VERIFY(FileStamp::of(path).text.contains(written));
        }

        store();
        {
            TarnwickScreen screen(true); // never shown
            AppStorage::waitForSaves();
            QVERIFY(FileStamp::of(path).text.contains(written));
        }

        store();
        {
            TarnwickScreen screen(true);
            screen.state().setState([&] { screen.state().data().paperTheme = 1; }); // a change saves everything
            AppStorage::waitForSaves();
            const QByteArray text = FileStamp::of(path).text;
            QVERIFY(text.contains(written));
            QVERIFY(text.contains("\"paperTheme\": 1"));
        }
    }
};

QTEST_MAIN(TestScreenSaving)
#include "test_screen_saving.moc"
