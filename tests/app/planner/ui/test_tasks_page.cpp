/*
 * Drives the tasks page through simulated clicks and key presses, then checks both the rows on
 * screen and the notebook data behind them. Each test fills the data, shows the page on 10 March
 * 2026, acts on a row found by its index and reads the result back. Most tests run once in Arabic
 * and once in English. Menu choices must be queued before the click that opens the menu, and
 * dialogs are waited for before their fields are used.
 */
#include "core/ui/notice_bar.h"
#include "planner/tasks.h"
#include "planner/ui/tasks_list_view.h"
#include "planner/ui/tasks_page.h"

#include "planner_page_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The star priority differs from the ones the tests pick later, so a changed priority can't be
// mistaken for the starting one.
std::unique_ptr<TaskItem> task(const QString& title, bool done = false) {
    return std::make_unique<TaskItem>(title, QStringLiteral("⭐"), std::nullopt, done);
}

// Titles in screen order, with two spaces before a row that has a parent. Tasks hidden by a fold
// have no row, so they are missing here too.
QStringList rowTitles(TasksPage* page) {
    QStringList out;
    for (const auto& row : page->list()->rows())
        out << (row.parent ? QStringLiteral("  ") : QString()) + row.task->title;
    return out;
}

void click(QWidget* widget, const QRect& area) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, area.center());
}

// 3 March: a group with one open inside task and a plain task; 10 March: one task of its own.
void fillMarch(NotebookData& data) {
    // The inside task has to be attached before the group is moved into the day's list, because
    // the move leaves this pointer null. Day keys carry no leading zeros: 3 March is "2026-3-3".
    auto group = task("Move house");
    group->subtasks.push_back(task("Pack books"));
    data.tasks["2026-3-3"].push_back(std::move(group));
    data.tasks["2026-3-3"].push_back(task("Call mum"));
    data.tasks["2026-3-10"].push_back(task("Tenth"));
}

} // namespace

class TestTasksPage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test and every data row, so a warning read later can't be
    // left over from an earlier run.
    void init() { dialogs::testing::clearWarnings(); }

    // Shared rows for the two-language tests. Qt Test doesn't run a slot ending in _data as a
    // test, so each test has its own _data slot that calls this one.
    void languages_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("arabic") << false;
        QTest::newRow("english") << true;
    }

    void carriedGroupIsTickedFromTodaysPage_data() { languages_data(); }
    void carriedGroupIsTickedFromTodaysPage() {
        QFETCH(bool, english);
        PageFixture f(english);
        fillMarch(f.data());
        auto* page = f.show<TasksPage>();
        QCOMPARE(page->layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft);
        // The group from 3 March is carried to 10 March because a task inside it is still open,
        // and it comes before the day's own task. The plain "Call mum" stays on its day.
        QCOMPARE(rowTitles(page), (QStringList{"Move house", "  Pack books", "Tenth"}));

        const quint64 before = f.data().revision;
        // Row 1 is "Pack books", the only task inside, so ticking it completes the whole group.
        // The group stays stored under 3 March, and doneKey records the shown day, 10 March.
        click(page->list(), page->list()->checkRect(1));
        TaskItem* group = f.data().tasks["2026-3-3"].front().get();
        QVERIFY(group->isDone);
        QCOMPARE(group->doneKey, std::optional<QString>("2026-3-10"));
        QVERIFY(f.data().revision > before);

        // Once done, the group belongs to the day it was finished: it leaves its home day and
        // isn't carried to the days between.
        f.showDay(QDate(2026, 3, 3));
        QCOMPARE(rowTitles(page), QStringList{"Call mum"});
        f.showDay(QDate(2026, 3, 4));
        QCOMPARE(rowTitles(page), QStringList());
    }

    void groupBoxOnlyExplains_data() { languages_data(); }
    void groupBoxOnlyExplains() {
        QFETCH(bool, english);
        PageFixture f(english);
        fillMarch(f.data());
        auto* page = f.show<TasksPage>();
        const quint64 before = f.data().revision;
        click(page->list(), page->list()->checkRect(0));
        QVERIFY(!f.data().tasks["2026-3-3"].front()->isDone);
        // An unchanged revision shows that the click wrote nothing at all, not merely that the
        // group stayed open.
        QCOMPARE(f.data().revision, before);
        auto* bar = f.window.findChild<NoticeBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), planner::groupCheckMessage().in(english));
    }

    void foldingIsNotSaved() {
        PageFixture f(true);
        fillMarch(f.data());
        auto* page = f.show<TasksPage>();
        const quint64 before = f.data().revision;
        click(page->list(), page->list()->foldRect(0));
        QCOMPARE(rowTitles(page), (QStringList{"Move house", "Tenth"}));
        // The fold outlasts a change of day: the group is still folded on 3 March, and unfolding
        // it there brings its inside task back.
        f.showDay(QDate(2026, 3, 3));
        QCOMPARE(rowTitles(page), (QStringList{"Move house", "Call mum"}));
        click(page->list(), page->list()->foldRect(0));
        QCOMPARE(rowTitles(page), (QStringList{"Move house", "  Pack books", "Call mum"}));
        QCOMPARE(f.data().revision, before);
    }

    void quickTaskBar() {
        PageFixture f(true);
        fillMarch(f.data());
        auto* page = f.show<TasksPage>();
        QLineEdit* field = page->bar()->field();
        // A title of spaces only is refused, so 10 March keeps its single task.
        QTest::keyClicks(field, "   ");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.data().tasks["2026-3-10"].size(), std::size_t(1));

        page->bar()->priority()->setCurrentIndex(0);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it by hand.
        emit page->bar()->priority()->activated(0);
        QCOMPARE(f.state.quickPriority, QString("🚨"));
        field->setText("  Buy bread ");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QString());
        // The title is trimmed and the new task goes to the front of its day, still below the
        // carried group.
        QCOMPARE(rowTitles(page), (QStringList{"Move house", "  Pack books", "Buy bread", "Tenth"}));
        QCOMPARE(f.data().tasks["2026-3-10"].front()->priority, QString("🚨"));
        field->setText("Second");
        page->bar()->sendButton()->click();
        QCOMPARE(f.data().tasks["2026-3-10"].front()->title, QString("Second"));
        QCOMPARE(f.data().tasks["2026-3-10"].front()->priority, QString("🚨")); // the priority stays chosen
    }

    void editRefusesAnEmptyTitle_data() { languages_data(); }
    void editRefusesAnEmptyTitle() {
        QFETCH(bool, english);
        PageFixture f(english);
        fillMarch(f.data());
        auto* page = f.show<TasksPage>();
        dialogs::testing::setNextMenuChoice("edit");
        // Row 2 is "Tenth", after the group and its inside task.
        click(page->list(), page->list()->titleRect(2));
        QTRY_VERIFY(f.inDialog<QLineEdit>("taskTitleField"));
        QCOMPARE(f.dialog()->title(), english ? QString("Edit Task") : QString("تعديل المهمة"));
        auto* title = f.inDialog<QLineEdit>("taskTitleField");
        QCOMPARE(title->text(), QString("Tenth"));
        title->setText("   ");
        f.inDialog<QPushButton>("editSave")->click();
        QCOMPARE(dialogs::testing::lastWarning(),
                 english ? QString("⚠️ Enter the task") : QString("⚠️ اكتب المهمة"));
        // A refused save keeps the dialog open with the typed text untouched, so the user can
        // correct it. The second attempt saves with Return instead of the button.
        QVERIFY(f.dialog() && f.dialog()->isOpen());
        QCOMPARE(title->text(), QString("   "));
        title->setText(" Tenth, edited ");
        f.inDialog<QComboBox>("taskPriorityField")->setCurrentIndex(3);
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_VERIFY(!f.dialog());
        QCOMPARE(f.data().tasks["2026-3-10"].front()->title, QString("Tenth, edited"));
        QCOMPARE(f.data().tasks["2026-3-10"].front()->priority, QString("📌"));
    }

    void deleteAsksWithTheInsideCount_data() { languages_data(); }
    void deleteAsksWithTheInsideCount() {
        QFETCH(bool, english);
        PageFixture f(english);
        fillMarch(f.data());
        auto* page = f.show<TasksPage>();
        dialogs::testing::setNextMenuChoice("delete");
        click(page->list(), page->list()->titleRect(0));
        QTRY_VERIFY(f.inDialog<QLabel>("confirmMessage"));
        QCOMPARE(f.inDialog<QLabel>("confirmMessage")->text(),
                 english ? QString("Delete the task \"Move house\"?\nAnd the 1 tasks inside it.")
                         : QString("هل تريد حذف المهمة \"Move house\"؟\nوسيتم حذف 1 مهام فرعية معها."));
        f.inDialog<QPushButton>("confirmYes")->click();
        // Removed from its home day (3 March) although 10 March is shown.
        QCOMPARE(f.data().tasks["2026-3-3"].size(), std::size_t(1));
        QCOMPARE(rowTitles(page), QStringList{"Tenth"});
    }

    void deletingTheOnlyInsideTaskLeavesAPlainTask() {
        PageFixture f(true);
        auto group = task("G");
        group->subtasks.push_back(task("only", true));
        group->isDone = true;
        group->doneKey = QStringLiteral("2026-3-10");
        f.data().tasks["2026-3-10"].push_back(std::move(group));
        auto* page = f.show<TasksPage>();
        dialogs::testing::setNextMenuChoice("delete");
        click(page->list(), page->list()->titleRect(1));
        QTRY_VERIFY(f.inDialog<QLabel>("confirmMessage"));
        QCOMPARE(f.inDialog<QLabel>("confirmMessage")->text(), QString("Delete \"only\" from \"G\"?"));
        f.inDialog<QPushButton>("confirmYes")->click();
        const TaskItem& g = *f.data().tasks["2026-3-10"].front();
        // With its last inside task gone, the group becomes a plain task that stays done but drops
        // doneKey.
        QVERIFY(!g.isGroup() && g.isDone && !g.doneKey);
        QCOMPARE(rowTitles(page), QStringList{"G"});
    }

    void addTasksInside_data() { languages_data(); }
    void addTasksInside() {
        QFETCH(bool, english);
        PageFixture f(english);
        f.data().tasks["2026-3-10"].push_back(task("Trip", true));
        auto* page = f.show<TasksPage>();
        dialogs::testing::setNextMenuChoice("extra_0");
        click(page->list(), page->list()->titleRect(0));
        QTRY_VERIFY(f.inDialog<QLineEdit>("subtaskField"));
        QCOMPARE(f.dialog()->title(),
                 english ? QString("Tasks inside \"Trip\"") : QString("المهام الفرعية لـ \"Trip\""));
        auto* field = f.inDialog<QLineEdit>("subtaskField");
        QTest::keyClicks(field, "Tickets");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QString());
        QCOMPARE(f.inDialog<QLabel>("subtaskList")->text(), QString("◻️  Tickets"));
        // The three titles are added by three routes: Return, the add button, and the done button
        // with text still in the field.
        field->setText("Hotel");
        f.inDialog<QToolButton>("subtaskAdd")->click();
        field->setText("  Bags ");
        f.inDialog<QPushButton>("subtasksDone")->click(); // adds, then closes
        QTRY_VERIFY(!f.dialog());
        const TaskItem& trip = *f.data().tasks["2026-3-10"].front();
        QCOMPARE(trip.subtasks.size(), std::size_t(3));
        QCOMPARE(trip.subtasks[2]->title, QString("Bags"));
        QVERIFY(!trip.isDone); // the first inside task turned the done task into an open group
        QCOMPARE(rowTitles(page), (QStringList{"Trip", "  Tickets", "  Hotel", "  Bags"}));
    }
};

// Widgets need a QApplication, which this main creates. The moc include follows because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTasksPage)
#include "test_tasks_page.moc"
