/*
 * Pins down which day's page shows a task, how a group's tick follows the tasks inside it, and
 * what adding, editing and deleting do to both. A task is stored under its home day. An open group
 * also shows on later days, while a completed one shows on the day in its doneKey, or at home if
 * it has none. The tests build a TaskMap by hand, change it through the planner functions with
 * today's key passed in, and compare the titles a page would show, in order.
 */
#include "planner/tasks.h"

#include <QTest>

using namespace planner;

namespace {

// Gives each task the priority ⭐, so tests that set or inherit 🚨 can tell a changed priority from
// an untouched one.
std::unique_ptr<TaskItem> task(const QString& title, bool done = false) {
    return std::make_unique<TaskItem>(title, QStringLiteral("⭐"), std::nullopt, done);
}

// A group with the given inside tasks' done flags, its own tick following them.
std::unique_ptr<TaskItem> group(const QString& title, std::initializer_list<bool> inside,
                                std::optional<QString> doneKey = std::nullopt) {
    auto g = task(title);
    int n = 0;
    // Inside tasks are numbered from 1: "A" with two flags holds "A.1" and "A.2". The number is
    // filled in before the title is joined on, so a "%1" in the title itself stays as it is, which
    // deleteQuestions needs.
    for (bool done : inside)
        g->subtasks.push_back(task(title + QStringLiteral(".%1").arg(++n), done));
    // all_of is true for an empty list, so a group built with no flags would start out done. The
    // callers here pass at least one flag.
    g->isDone = std::all_of(g->subtasks.begin(), g->subtasks.end(), [](const auto& s) { return s->isDone; });
    // An open group has no completion day, so a key passed for one is dropped.
    g->doneKey = g->isDone ? doneKey : std::nullopt;
    return g;
}

QStringList titles(const std::vector<VisibleTask>& visible) {
    QStringList out;
    for (const auto& v : visible)
        out << v.task->title;
    return out;
}

// Inside tasks are indented by two spaces, so comparing one list checks both the order and the
// nesting of the rows.
QStringList titles(const std::vector<TaskRow>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << (r.parent ? QStringLiteral("  ") : QString()) + r.task->title;
    return out;
}

} // namespace

class TestTaskRules : public QObject {
    Q_OBJECT
private slots:
    // Every case of which page shows a task, with the task stored under 2026-3-5.
    void visibility_data() {
        QTest::addColumn<int>("kind"); // 0 plain, 1 open group, 2 done group
        QTest::addColumn<QString>("doneKey");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("shown");
        QTest::newRow("home, plain") << 0 << ""
                                     << "2026-3-5" << true;
        QTest::newRow("home, open group") << 1 << ""
                                          << "2026-3-5" << true;
        // With no completion day recorded, the home page is the one place left for a done group;
        // the last row checks that other pages do not show it.
        QTest::newRow("home, done group, no doneKey") << 2 << ""
                                                      << "2026-3-5" << true;
        QTest::newRow("home, done group, done here") << 2 << "2026-3-5"
                                                     << "2026-3-5" << true;
        // Completion moves the group: it leaves its home page for the day it was completed on.
        QTest::newRow("home, done group, done later") << 2 << "2026-3-9"
                                                      << "2026-3-5" << false;
        QTest::newRow("away, plain") << 0 << ""
                                     << "2026-3-6" << false;
        QTest::newRow("away, open group, later day") << 1 << ""
                                                     << "2026-3-6" << true;
        QTest::newRow("away, open group, next year") << 1 << ""
                                                     << "2027-1-1" << true;
        // Groups are carried forward only, so a page before the home day does not show them.
        QTest::newRow("away, open group, earlier day") << 1 << ""
                                                       << "2026-3-4" << false;
        QTest::newRow("away, done group, done there") << 2 << "2026-3-9"
                                                      << "2026-3-9" << true;
        QTest::newRow("away, done group, done elsewhere") << 2 << "2026-3-9"
                                                          << "2026-3-8" << false;
        QTest::newRow("away, done group, no doneKey") << 2 << ""
                                                      << "2026-3-8" << false;
    }
    void visibility() {
        QFETCH(int, kind);
        QFETCH(QString, doneKey);
        QFETCH(QString, page);
        QFETCH(bool, shown);
        TaskMap tasks;
        std::optional<QString> key = doneKey.isEmpty() ? std::nullopt : std::optional<QString>(doneKey);
        // The comparison serves as the flag of the single inside task: kind 1 gives an open group
        // and kind 2 a done one.
        tasks["2026-3-5"].push_back(kind == 0 ? task("T") : group("T", {kind == 2}, key));
        QCOMPARE(visibleTasks(tasks, page).size(), std::size_t(shown ? 1 : 0));
    }

    // The group of 3 March follows the user forward, above each day's own tasks, until it is completed.
    void openGroupFollowsUntilComplete() {
        TaskMap tasks;
        tasks["2026-3-3"].push_back(group("Move", {false}));
        tasks["2026-3-3"].push_back(task("Call"));
        tasks["2026-3-4"].push_back(task("Fourth"));
        tasks["2026-3-10"].push_back(task("Tenth"));
        // The map holds its tasks through unique_ptr, so this pointer stays good while pages are
        // read and ticks change the task in place.
        TaskItem* move = tasks["2026-3-3"].front().get();

        QCOMPARE(titles(visibleTasks(tasks, "2026-3-2")), QStringList());
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-3")), (QStringList{"Move", "Call"}));
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-4")), (QStringList{"Move", "Fourth"}));
        // As text, "2026-3-10" sorts before "2026-3-3", so the group shows here only if days are
        // compared as dates.
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-10")), (QStringList{"Move", "Tenth"}));
        // The entry names the day the group is stored under, not the page showing it. deleteTask
        // needs that home day.
        QCOMPARE(visibleTasks(tasks, "2026-3-10").front().homeDay, QString("2026-3-3"));

        // Ticked on the page of 10 March, which is today.
        QVERIFY(toggleTask(*move->subtasks.front(), move, "2026-3-10"));
        // The group has one inside task, so this tick completes it, and toggleTask stamps the
        // parent with the day it was given.
        QVERIFY(move->isDone);
        QCOMPARE(move->doneKey, std::optional<QString>("2026-3-10"));
        // The completed group now shows on 10 March alone: it is gone from its home page, from the
        // days between and from the days after.
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-3")), QStringList{"Call"});
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-4")), QStringList{"Fourth"});
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-11")), QStringList());
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-10")), (QStringList{"Move", "Tenth"}));
    }

    void completionRecordsTodayNotThePageShown() {
        TaskMap tasks;
        tasks["2026-3-3"].push_back(group("G", {true, false}));
        TaskItem* g = tasks["2026-3-3"].front().get();
        // The user looks at 5 March while the real date is 7 March.
        toggleTask(*g->subtasks[1], g, "2026-3-7");
        QCOMPARE(g->doneKey, std::optional<QString>("2026-3-7"));
        // 5 March lies after the home day, so the open group was carried to it; once completed on
        // the 7th, it no longer is.
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-5")), QStringList());
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-7")), QStringList{"G"});
        // Unticking one inside task opens the group again and forgets the day.
        toggleTask(*g->subtasks[0], g, "2026-3-8");
        QVERIFY(!g->isDone);
        QVERIFY(!g->doneKey);
    }

    void groupCompletedAtHomeStaysHome() {
        TaskMap tasks;
        tasks["2026-3-3"].push_back(group("G", {false}));
        TaskItem* g = tasks["2026-3-3"].front().get();
        // Home day and completion day are the same here, so the group keeps its place and is no
        // longer carried to the 4th.
        toggleTask(*g->subtasks[0], g, "2026-3-3");
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-3")), QStringList{"G"});
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-4")), QStringList());
    }

    void carriedGroupsComeFirstInMapOrder() {
        TaskMap tasks;
        tasks["2026-3-8"].push_back(task("own 1"));
        tasks["2026-3-8"].push_back(group("own group", {false}));
        tasks["2026-3-6"].push_back(group("from 6th", {false}));
        tasks["2026-3-1"].push_back(group("from 1st", {false}));
        tasks["2026-3-1"].push_back(group("done 8th", {true}, "2026-3-8"));
        tasks["2026-3-8"].push_back(task("own 2"));
        // Carried groups follow the order of days in the map, not their dates: the 6th was added
        // before the 1st, so its group comes first. "done 8th" is carried because its doneKey
        // names this page. The day's own tasks keep their stored order, and a group among them is
        // not lifted above the plain ones.
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-8")),
                 (QStringList{"from 6th", "from 1st", "done 8th", "own 1", "own group", "own 2"}));
    }

    // The pages look only at the days holding groups when those are few: the same tasks in the same order.
    void groupDaysIndexShowsTheSamePage() {
        // These days hold plain tasks only. With them the map has 31 days, of which 4 hold groups,
        // so the index really is the shorter way.
        TaskMap tasks;
        for (int day = 1; day <= 28; ++day)
            tasks[QStringLiteral("2026-2-%1").arg(day)].push_back(task(QStringLiteral("plain %1").arg(day)));
        tasks["2026-3-8"].push_back(task("own 1"));
        tasks["2026-3-8"].push_back(group("own group", {false}));
        tasks["2026-3-6"].push_back(group("from 6th", {false}));
        tasks["2026-2-3"].push_back(group("from 3 Feb", {false}));
        tasks["2026-3-1"].push_back(group("done 8th", {true}, "2026-3-8"));
        // The index has to name each day that holds a group, done ones included, as a day left out
        // would not be searched for groups to carry.
        const QSet<QString> groupDays{"2026-3-8", "2026-3-6", "2026-2-3", "2026-3-1"};
        // The index is a set without an order of its own, yet the groups must still come in map
        // order: the February day was added first, so its group leads.
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-8", &groupDays)),
                 (QStringList{"from 3 Feb", "from 6th", "done 8th", "own 1", "own group"}));
        // The pages lie before, on, between and after the group days, and the last key is no date
        // at all.
        for (const QString day : {"2026-2-1", "2026-2-3", "2026-2-20", "2026-3-6", "2026-3-8", "2026-4-1", "odd"}) {
            const auto all = visibleTasks(tasks, day), indexed = visibleTasks(tasks, day, &groupDays);
            // Equal title lists also mean equal sizes. QCOMPARE leaves the test on a mismatch, so
            // the index below stays in range.
            QCOMPARE(titles(indexed), titles(all));
            for (std::size_t i = 0; i < all.size(); ++i)
                QCOMPARE(indexed[i].homeDay, all[i].homeDay);
        }
    }

    // Groups gathered once give every page what a walk over the notebook gives, also after groups were completed,
    // reopened or completed elsewhere since (their flags are read when asked), gathered from the days holding groups
    // or from every day.
    void groupsGatheredOnceShowTheSamePages() {
        TaskMap tasks;
        for (int day = 1; day <= 28; ++day)
            tasks[QStringLiteral("2026-2-%1").arg(day)].push_back(task(QStringLiteral("plain %1").arg(day)));
        tasks["2026-3-8"].push_back(task("own 1"));
        tasks["2026-3-8"].push_back(group("own group", {false}));
        // One inside task is done already, so a single tick completes this group and taking it
        // back reopens it.
        tasks["2026-3-6"].push_back(group("from 6th", {false, true}));
        tasks["2026-2-3"].push_back(task("plain beside a group"));
        tasks["2026-2-3"].push_back(group("from 3 Feb", {false}));
        tasks["2026-3-1"].push_back(group("done 8th", {true}, "2026-3-8"));
        tasks["2026-3-1"].push_back(group("done at home", {true}, "2026-3-1"));
        tasks["2026-03-x"].push_back(group("odd key", {false}));
        // Done without a doneKey: this group may show on 20 January and on no other page.
        tasks["2026-1-20"].push_back(group("done, no day", {true}));
        const QSet<QString> groupDays{"2026-3-8", "2026-3-6", "2026-2-3", "2026-3-1", "2026-03-x", "2026-1-20"};
        // Both are built once, before any tick, and kept through all the changes below. Without an
        // index the groups are gathered by walking every day.
        const GroupsAway fromIndex(tasks, &groupDays), fromWalk(tasks, nullptr);
        const QStringList days{"2026-1-1", "2026-2-3", "2026-2-20", "2026-3-1",  "2026-3-6",
                               "2026-3-7", "2026-3-8", "2026-4-1",  "2026-03-x", "not a day"};
        // Compares each gathered set with a fresh walk, for the titles and for the home days. A
        // failed check returns from this lambda only, so the text in the message says which step
        // and which page differed.
        auto samePages = [&](const char* when) {
            for (const QString& day : days) {
                const auto walked = visibleTasks(tasks, day);
                for (const GroupsAway* gathered : {&fromIndex, &fromWalk}) {
                    const auto shown = gathered->visibleTasks(tasks, day);
                    QVERIFY2(titles(shown) == titles(walked), qPrintable(QStringLiteral("%1, %2").arg(when, day)));
                    for (std::size_t i = 0; i < walked.size(); ++i)
                        QCOMPARE(shown[i].homeDay, walked[i].homeDay);
                }
            }
        };
        samePages("as gathered");
        QCOMPARE(titles(fromIndex.visibleTasks(tasks, "2026-3-8")),
                 (QStringList{"from 3 Feb", "from 6th", "done 8th", "own 1", "own group"}));
        // Completed on the 7th, reopened, completed again on the 9th.
        TaskItem* sixth = tasks["2026-3-6"].front().get();
        toggleTask(*sixth->subtasks[0], sixth, "2026-3-7");
        samePages("completed");
        toggleTask(*sixth->subtasks[0], sixth, "2026-3-7");
        samePages("reopened");
        // The 9th is not among the compared days, so the group must now be missing from every one
        // of those pages, its home day included.
        toggleTask(*sixth->subtasks[0], sixth, "2026-3-9");
        samePages("completed again");
        // Rows unfold the gathered groups as the walked ones.
        CollapsedGroups folded{tasks["2026-2-3"].back()->id};
        // The 3 February group is folded by its id, so this also checks that a gathered group
        // obeys a fold.
        QCOMPARE(titles(taskRows(tasks, "2026-3-8", folded, fromIndex)), titles(taskRows(tasks, "2026-3-8", folded)));
    }

    void unreadableKeysCarryNothing() {
        TaskMap tasks;
        tasks["2026-03-x"].push_back(group("odd", {false}));
        tasks["2026-3-4"].push_back(group("G", {false}));
        // A key that is no date has no place before or after 9 March, so its group is not carried
        // although it is open.
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-9")), QStringList{"G"});
        QCOMPARE(titles(visibleTasks(tasks, "2026-03-x")), QStringList{"odd"}); // still shown at home
        // Without a readable date for the page, no open group can count as coming from an earlier
        // day.
        QCOMPARE(titles(visibleTasks(tasks, "not a day")), QStringList());
    }

    void rowsUnfoldGroupsUnlessFolded() {
        TaskMap tasks;
        tasks["2026-3-1"].push_back(group("A", {false, true}));
        tasks["2026-3-2"].push_back(task("B"));
        CollapsedGroups folded;
        QCOMPARE(titles(taskRows(tasks, "2026-3-2", folded)), (QStringList{"A", "  A.1", "  A.2", "B"}));
        const auto rows = taskRows(tasks, "2026-3-2", folded);
        // An inside row points to its group through parent and has the group's home day, so an
        // action on it can find both even on a later page.
        QCOMPARE(rows[1].parent, rows[0].task);
        QCOMPARE(rows[1].homeDay, QString("2026-3-1"));
        folded.insert(tasks["2026-3-1"].front()->id);
        QCOMPARE(titles(taskRows(tasks, "2026-3-2", folded)), (QStringList{"A", "B"}));
        // The fold belongs to the group and not to a page, so it holds at home too.
        QCOMPARE(titles(taskRows(tasks, "2026-3-1", folded)), QStringList{"A"});

        // The fold follows the task's id: a copy that replaces it (as sync does) stays folded, and another
        // group in its place does not inherit the fold.
        tasks["2026-3-1"].front() = tasks["2026-3-1"].front()->clone();
        // The assignment destroyed the old TaskItem, so a fold kept by pointer would be lost here;
        // the clone has the same id.
        QCOMPARE(titles(taskRows(tasks, "2026-3-2", folded)), (QStringList{"A", "B"}));
        tasks["2026-3-1"].front() = group("C", {false});
        QCOMPARE(titles(taskRows(tasks, "2026-3-2", folded)), (QStringList{"C", "  C.1", "B"}));
    }

    void quickTaskGoesToTheFrontOfTheShownDay() {
        TaskMap tasks;
        tasks["2026-3-1"].push_back(group("carried", {false}));
        tasks["2026-3-2"].push_back(task("old"));
        // A title of spaces and tabs is refused with null, and nothing is stored.
        QVERIFY(!submitQuickTask(tasks, "2026-3-2", "   \t ", "🚨"));
        QCOMPARE(tasks["2026-3-2"].size(), std::size_t(1));
        TaskItem* added = submitQuickTask(tasks, "2026-3-2", "  new one ", "🚨");
        QVERIFY(added);
        QCOMPARE(added->title, QString("new one"));
        QCOMPARE(added->priority, QString("🚨"));
        QVERIFY(!added->isDone && !added->isGroup() && added->id.startsWith("t_"));
        // The front means the front of the day's own list. The carried group still comes above it,
        // as it is stored under 1 March.
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-2")), (QStringList{"carried", "new one", "old"}));
        // This day has no entry in the map yet, so adding the task creates it.
        QVERIFY(submitQuickTask(tasks, "2026-3-9", "fresh day", "📌"));
        QCOMPARE(tasks["2026-3-9"].size(), std::size_t(1));
    }

    void groupBoxIsNotTickedByHand() {
        auto g = group("G", {false});
        // A group's tick follows from its inside tasks, so toggling the group itself returns false
        // and changes nothing.
        QVERIFY(!toggleTask(*g, nullptr, "2026-3-1"));
        QVERIFY(!g->isDone);
        auto plain = task("P");
        QVERIFY(toggleTask(*plain, nullptr, "2026-3-1"));
        QVERIFY(plain->isDone);
        // Only groups record a completion day; a plain task stays on its own day.
        QVERIFY(!plain->doneKey);
        QVERIFY(!groupCheckMessage().ar.isEmpty());
    }

    void editKeepsBlankTitlesOut() {
        auto t = task("Old");
        // A blank title refuses the whole edit, so the new priority is not taken either.
        QVERIFY(!editTask(*t, "   ", "🚨"));
        QCOMPARE(t->title, QString("Old"));
        QCOMPARE(t->priority, QString("⭐"));
        QVERIFY(editTask(*t, " New ", "🚨"));
        QCOMPARE(t->title, QString("New"));
        QCOMPARE(t->priority, QString("🚨"));
        QCOMPARE(emptyTaskWarning().en, QString("⚠️ Enter the task"));
    }

    void deleteRemovesFromTheHomeDay() {
        TaskMap tasks;
        tasks["2026-3-3"].push_back(group("G", {false, false}));
        const TaskItem* g = tasks["2026-3-3"].front().get();
        QVERIFY(!deleteTask(tasks, "2026-3-10", g)); // the page's day is not its home
        QVERIFY(deleteTask(tasks, "2026-3-3", g));
        // The day keeps its entry in the map, now with an empty list.
        QVERIFY(tasks.contains("2026-3-3"));
        QVERIFY(tasks["2026-3-3"].empty());
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-10")), QStringList());
    }

    void deleteQuestions() {
        auto plain = task("Buy \"milk\"");
        QCOMPARE(deleteTaskQuestion(*plain).en, QString("Delete the task \"Buy \"milk\"\"?"));
        QCOMPARE(deleteTaskQuestion(*plain).ar, QString("هل تريد حذف المهمة \"Buy \"milk\"\"؟"));
        // With "%1" in the title, filling in the texts one after another could put the count into
        // the title. The questions must show it unchanged.
        auto g = group("Trip %1", {false, true, false});
        QCOMPARE(deleteTaskQuestion(*g).en, QString("Delete the task \"Trip %1\"?\nAnd the 3 tasks inside it."));
        QCOMPARE(deleteTaskQuestion(*g).ar, QString("هل تريد حذف المهمة \"Trip %1\"؟\nوسيتم حذف 3 مهام فرعية معها."));
        // Both titles contain "%1" here, so neither may be filled with text meant for the other.
        QCOMPARE(deleteSubtaskQuestion(*g, *g->subtasks[1]).en, QString("Delete \"Trip %1.2\" from \"Trip %1\"?"));
        QCOMPARE(deleteSubtaskQuestion(*g, *g->subtasks[1]).ar, QString("هل تريد حذف \"Trip %1.2\" من \"Trip %1\"؟"));
    }

    void deletingTheLastInsideTaskLeavesAPlainTask() {
        auto g = group("G", {true}, "2026-3-4");
        // With nothing left inside, the item is a plain task again. It keeps its tick but loses
        // the doneKey, which only groups have.
        QVERIFY(deleteSubtask(*g, g->subtasks[0].get(), "2026-3-9"));
        QVERIFY(!g->isGroup());
        QVERIFY(g->isDone);
        QVERIFY(!g->doneKey);
    }

    void deletingAnOpenInsideTaskCompletesTheGroup() {
        auto g = group("G", {true, false});
        // The deleted task was the only open one, so the group counts as completed by the deletion
        // and gets the day passed in, as if it had been ticked.
        QVERIFY(deleteSubtask(*g, g->subtasks[1].get(), "2026-3-9"));
        QVERIFY(g->isDone);
        QCOMPARE(g->doneKey, std::optional<QString>("2026-3-9"));
        auto other = task("x");
        // A task that is not inside this group is refused.
        QVERIFY(!deleteSubtask(*g, other.get(), "2026-3-9"));
    }

    void addingInsideReopensAndUnfolds() {
        TaskMap tasks;
        tasks["2026-3-3"].push_back(group("G", {true}, "2026-3-3"));
        TaskItem* g = tasks["2026-3-3"].front().get();
        // Set apart from the ⭐ of the helper, so the check below shows that the new inside task
        // takes its priority from the group.
        g->priority = QStringLiteral("🚨");
        CollapsedGroups folded{g->id};
        // A blank title is refused before the fold is touched, so the group stays folded.
        QVERIFY(!addSubtask(*g, "  ", "2026-3-5", folded));
        QVERIFY(folded.contains(g->id));
        TaskItem* added = addSubtask(*g, " more ", "2026-3-5", folded);
        QVERIFY(added);
        QCOMPARE(added->title, QString("more"));
        QCOMPARE(added->priority, QString("🚨"));
        QCOMPARE(g->subtasks.back().get(), added);
        // The added task is open, so the group cannot stay done, and its completion day goes with
        // the tick. Unfolding it lets the new row be seen.
        QVERIFY(!g->isDone);
        QVERIFY(!g->doneKey);
        QVERIFY(folded.empty());
        QCOMPARE(titles(visibleTasks(tasks, "2026-3-6")), QStringList{"G"}); // carried forward again
    }

    void firstInsideTaskMakesAGroup() {
        auto plain = task("P", true);
        CollapsedGroups folded;
        // The done plain task turns into a group whose one inside task is open, so it loses its
        // own tick.
        addSubtask(*plain, "inside", "2026-3-5", folded);
        QVERIFY(plain->isGroup());
        QVERIFY(!plain->isDone);
    }
};

QTEST_GUILESS_MAIN(TestTaskRules)
#include "test_task_rules.moc"
