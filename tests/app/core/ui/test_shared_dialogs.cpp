// The shared dialogs under the offscreen platform, in both directions.
#include "core/ui/notice_bar.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/shared_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace dialogs;

// Each test opens a dialog or menu on a fresh window, drives it with synthetic clicks and keys,
// and reads the outcome from locals that its callbacks capture by reference. Text arguments come
// in pairs, Arabic first and English second, and the bool named english picks between them.
class TestSharedDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;

    // Gives null when no dialog is open, so the tests use it both to reach the dialog and to prove
    // that it has closed.
    PaperDialog* openDialog() { return PaperDialog::topmost(window.get()); }

private slots:
    // Qt Test runs this before every test function and every data row. The window must be exposed
    // before focus and clicks can be relied on. The last warning is kept outside the window, so it
    // is cleared here or a text from an earlier row could satisfy a later comparison.
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        testing::clearWarnings();
    }
    // A dialog left open, as at the end of confirmHookAnswersWithoutShowing, cannot reach the next
    // test, because each test searches only its own window.
    void cleanup() { window.reset(); }

    // Two languages times five ways of answering give ten rows, named like "en yes" or "ar tap
    // outside". Only a click on the yes button expects true.
    void confirmAnswers_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        for (bool english : {true, false}) {
            const char* lang = english ? "en " : "ar ";
            QTest::newRow(QByteArray(lang).append("yes").constData()) << english << "yes" << true;
            QTest::newRow(QByteArray(lang).append("no").constData()) << english << "no" << false;
            QTest::newRow(QByteArray(lang).append("escape").constData()) << english << "escape" << false;
            QTest::newRow(QByteArray(lang).append("tap outside").constData()) << english << "outside" << false;
            // The safe answer has the focus, so Enter keeps the item.
            QTest::newRow(QByteArray(lang).append("enter").constData()) << english << "enter" << false;
        }
    }
    void confirmAnswers() {
        QFETCH(bool, english);
        QFETCH(QString, how);
        QFETCH(bool, expected);
        // Optional, because four of the five ways expect false: a plain bool starting at false
        // would pass even if the callback never ran.
        std::optional<bool> answer;
        const QString message = QStringLiteral("Delete \"Groceries\"?\nIts 3 tasks go too.");
        confirmDelete(window.get(), english, QStringLiteral("حذف \"مشتريات\"؟"), message,
                      [&](bool yes) { answer = yes; });
        PaperDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft);
        QCOMPARE(dialog->title(), english ? QStringLiteral("Are you sure?") : QStringLiteral("هل أنت متأكد؟"));
        auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("confirmYes"));
        auto* no = dialog->findChild<QPushButton*>(QStringLiteral("confirmNo"));
        QCOMPARE(yes->text(), english ? QStringLiteral("Yes, delete") : QStringLiteral("نعم، احذف"));
        QCOMPARE(no->text(), english ? QStringLiteral("No, keep it") : QStringLiteral("لا، تراجع"));
        if (english) // shown unchanged: quotes and the line break stay
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(), message);
        // Keys go to whichever widget has the focus, so the "enter" row passes only if that widget
        // answers no. The last branch is "outside": the click lands on the dialog widget itself, 5
        // pixels from its corner, away from the card.
        if (how == "yes")
            QTest::mouseClick(yes, Qt::LeftButton);
        else if (how == "no")
            QTest::mouseClick(no, Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == "enter")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        // Compared without waiting, so the answer must arrive, and the dialog must be gone, before
        // the click or key call returns.
        QCOMPARE(answer, std::optional<bool>(expected));
        QVERIFY(!openDialog());
    }

    // With an answer set in advance, confirmDelete opens nothing and still calls back. The answer
    // may come through the event loop, hence the QTRY form, which keeps polling. The second call
    // has no prepared answer left and opens a real dialog.
    void confirmHookAnswersWithoutShowing() {
        testing::setNextConfirmAnswer(true);
        std::optional<bool> answer;
        confirmDelete(window.get(), true, "ar", "en", [&](bool yes) { answer = yes; });
        QVERIFY(!openDialog());
        QTRY_COMPARE(answer, std::optional<bool>(true));
        // The hook answers once only.
        confirmDelete(window.get(), true, "ar", "en", [&](bool yes) { answer = yes; });
        QVERIFY(openDialog());
    }

    void refusedSaveKeepsDialogAndText_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("English") << true;
        QTest::newRow("Arabic") << false;
    }
    void refusedSaveKeepsDialogAndText() {
        QFETCH(bool, english);
        // A QPointer turns null when the field is destroyed, so the test never holds a dangling
        // pointer once the dialog deletes its contents.
        QPointer<QLineEdit> field;
        int saves = 0;
        int committed = 0;
        bool closed = false;
        // The first callback builds the body and the second runs on each save. What the second
        // returns decides whether the dialog closes: Refused keeps it open, Saved lets it go.
        showEditDialog(
            window.get(), english,
            [&](const std::function<void()>&) {
                field = new QLineEdit;
                field->setObjectName("title");
                return field.data();
            },
            [&](QWidget* context) {
                // Counted before the check, so saves tells that the button reached this callback
                // while committed tells that the text was accepted. Three spaces trim to nothing,
                // giving saves 1 and committed 0.
                ++saves;
                if (field->text().trimmed().isEmpty()) {
                    warn(context, english, QStringLiteral("اكتب عنواناً"), QStringLiteral("Write a title"));
                    return SaveOutcome::Refused;
                }
                ++committed;
                return SaveOutcome::Saved;
            },
            QStringLiteral("تعديل المهمة"), QStringLiteral("Edit Task"), [&] { closed = true; });
        PaperDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), english ? QStringLiteral("Edit Task") : QStringLiteral("تعديل المهمة"));
        QCOMPARE(dialog->findChild<QWidget*>("editDialogBody")->width(), 400);
        QVERIFY(field->hasFocus()); // typing starts in the first field
        QTest::keyClicks(field, QStringLiteral("   "));
        auto* save = dialog->findChild<QPushButton*>(QStringLiteral("editSave"));
        QCOMPARE(save->text(), english ? QStringLiteral("Save Changes") : QStringLiteral("حفظ التعديل"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(saves, 1);
        QCOMPARE(openDialog(), dialog); // still open
        QCOMPARE(field->text(), QStringLiteral("   "));
        QCOMPARE(testing::lastWarning(), english ? QStringLiteral("Write a title") : QStringLiteral("اكتب عنواناً"));
        // Searched from the window rather than the dialog, and its text must equal the recorded
        // warning, so the user sees what the hook reports.
        auto* bar = window->findChild<NoticeBar*>();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->text(), testing::lastWarning());
        // Cancel afterwards changes nothing.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("editCancel")), Qt::LeftButton);
        QCOMPARE(committed, 0);
        // The closing callback runs after Cancel too, not just after a successful save.
        QVERIFY(closed);
        QVERIFY(!openDialog());
    }

    void savedEditCloses() {
        bool closed = false;
        QString stored;
        QPointer<QLineEdit> field;
        showEditDialog(
            window.get(), true, [&](const std::function<void()>&) { return field = new QLineEdit; },
            [&](QWidget*) {
                // The text is copied out while the save runs, since the field may no longer exist
                // after the dialog closes.
                stored = field->text();
                return SaveOutcome::Saved;
            },
            "ar", "en", [&] { closed = true; });
        field->insert(QStringLiteral("Call mum 📞")); // keyClicks takes Latin-1 only
        QTest::keyClick(field, Qt::Key_Return);      // Enter in a field saves
        QCOMPARE(stored, QStringLiteral("Call mum 📞"));
        QVERIFY(closed);
    }

    void tabStaysInsideTheDialog() {
        // Gives Tab somewhere to escape to. Without a focusable widget under the dialog, the loop
        // below would prove little.
        auto* below = new QLineEdit(window.get()); // a field of the screen under the dialog
        below->show();
        QPointer<QLineEdit> first, second;
        showEditDialog(
            window.get(), false,
            [&](const std::function<void()>&) {
                auto* box = new QWidget;
                auto* layout = new QVBoxLayout(box);
                layout->addWidget(first = new QLineEdit);
                layout->addWidget(second = new QLineEdit);
                return box;
            },
            [](QWidget*) { return SaveOutcome::Saved; }, "ar", "en");
        QVERIFY(first->hasFocus());
        // Eight presses are twice the two fields plus Save and Cancel, so the focus has to pass
        // the last of them and come round again.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(openDialog()->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!openDialog());
    }

    void redrawRebuildsTheBody() {
        int builds = 0;
        std::function<void()> redraw;
        showEditDialog(
            window.get(), true,
            [&](const std::function<void()>& r) {
                ++builds;
                // Copied because the parameter is a reference that need not outlive this call,
                // while the test calls it later.
                redraw = r;
                return new QLabel(QString::number(builds));
            },
            [](QWidget*) { return SaveOutcome::Saved; }, "ar", "en");
        QCOMPARE(builds, 1);
        redraw();
        QTRY_COMPARE(builds, 2);
        // The dialog may hold other labels, so the last one is taken as the newest body. It shows
        // the build number, "2" after one redraw.
        QTRY_COMPARE(openDialog()->findChildren<QLabel*>(QString()).last()->text(), QStringLiteral("2"));
    }

    void menuWithNoteAndDelete() {
        bool deleted = false;
        ItemMenu choices;
        choices.onDelete = [&] { deleted = true; };
        choices.disabledNote = QStringLiteral("Added by a plan");
        // The test owns the returned menu. With no onEdit set there is no edit entry, which leaves
        // the note and "Delete".
        std::unique_ptr<QMenu> menu(buildItemMenu(window.get(), true, choices));
        const auto actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->text(), QStringLiteral("Added by a plan"));
        QVERIFY(!actions[0]->isEnabled()); // the note cannot be chosen
        QVERIFY(actions[0]->data().toString().isEmpty());
        QCOMPARE(actions[1]->text(), QStringLiteral("Delete"));
        QCOMPARE(actions[1]->data().toString(), QStringLiteral("delete"));

        std::unique_ptr<QMenu> arabic(buildItemMenu(window.get(), false, choices));
        QCOMPARE(arabic->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(arabic->actions()[1]->text(), QStringLiteral("حذف"));
        // Building a menu must not call any handler.
        QVERIFY(!deleted);
    }

    void menuOrderAndDeferredActions() {
        QStringList ran;
        ItemMenu choices;
        choices.onEdit = [&] { ran << "edit"; };
        choices.onDelete = [&] { ran << "delete"; };
        // The extras are set last here but come first in the menu, and their position in the list
        // becomes their value: "Skip" at index 1 is "extra_1".
        choices.extra = {{"Mark paid", QIcon(), [&] { ran << "paid"; }}, {"Skip", QIcon(), [&] { ran << "skip"; }}};
        std::unique_ptr<QMenu> menu(buildItemMenu(window.get(), true, choices));
        QStringList values;
        for (QAction* a : menu->actions())
            values << a->data().toString();
        QCOMPARE(values, (QStringList{"extra_0", "extra_1", "edit", "delete"}));

        bool done = false;
        runMenuChoice(choices, QStringLiteral("extra_1"), [&] { done = true; });
        QVERIFY(ran.isEmpty()); // started only after the menu is gone
        QTRY_VERIFY(done);
        QCOMPARE(ran, QStringList{"skip"});
        // With two extras, index 7 is out of range and "x" is no number. These and the unknown
        // values must be ignored rather than run a handler or fail.
        for (const char* value : {"", "extra_7", "extra_x", "other"})
            runMenuChoice(choices, QString::fromLatin1(value));
        // Chosen actions start late, so the event loop has to turn before an unchanged list means
        // anything.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(ran, QStringList{"skip"}); // nothing else ran

        // The prepared choice takes the place of a user's click, so showItemMenu goes through to
        // the edit handler by itself.
        testing::setNextMenuChoice(QStringLiteral("edit"));
        showItemMenu(window.get(), true, QPoint(10, 10), choices);
        QTRY_COMPARE(ran, (QStringList{"skip", "edit"}));
    }

    // The closing callback must run even when nothing was chosen, so a caller can rely on it for
    // tidying up.
    void emptyMenuRunsNothing() {
        std::unique_ptr<QMenu> menu(buildItemMenu(window.get(), true, ItemMenu{}));
        QVERIFY(menu->actions().isEmpty());
        bool done = false;
        testing::setNextMenuChoice(QString());
        showItemMenu(window.get(), false, QPoint(), ItemMenu{}, [&] { done = true; });
        QTRY_VERIFY(done);
    }
};

QTEST_MAIN(TestSharedDialogs)
#include "test_shared_dialogs.moc"
