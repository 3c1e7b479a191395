// The conflict dialog over a real window: both versions described, the colliding fields side by side in both
// languages, the two answers, and a card that fits its content. VELMORA_SHOT_DIR saves its pictures.

#include "core/ui/paper_dialog.h"
#include "support/layout_faults.h"
#include "sync/ui/conflict_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Handling an event can post further ones, so several passes are made before a test reads
// geometry. The number is fixed: nothing here waits for a condition or a timer.
void settle() {
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Both sides moved away from the base title "Call the bank", and both titles are long enough to
// need wrapping. The priority also differs from the base on the local side but is left out of the
// field list, so the four rows expected below show that the dialog follows the list and does not
// compare the versions itself.
SyncConflict renamedTwice() {
    return SyncConflict{
        "task:t_1",
        "task",
        Json::parse(R"({"id":"t_1","title":"Call the bank about the card that was sent to the old address last month",)"
                    R"("priority":"🔥","isDone":true,"day":"2026-5-12","subtasks":[{"title":"a"},{"title":"b"}]})"),
        Json::parse(R"({"id":"t_1","title":"Call the bank, then visit the branch on the corner of the market street )"
                    R"(before noon","priority":"⭐","isDone":false,"day":"2026-5-13"})"),
        9,
        QStringList{"title", "isDone", "day", "subtasks"},
        Json::parse(R"({"id":"t_1","title":"Call the bank","priority":"⭐","isDone":false,"day":"2026-5-12"})")};
}

// Collects the labels in child order, hidden ones included, so the lists compared below depend on
// the order in which the dialog builds its rows. A name that no label has gives an empty list.
QStringList texts(const QWidget* root, const QString& objectName) {
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>(objectName))
        out << label->text();
    return out;
}

} // namespace

// A test slot runs once for each row of the slot with the same name and the ending _data, or once
// without such a slot. The window is shared only between the helpers and the running test.
class TestConflictDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window_;

    ConflictDialog* open(const SyncConflict& conflict, bool english, QSize size = {1366, 820}) {
        // Assigning a new window destroys the previous one with any dialog still inside it, so a
        // dialog pointer from an earlier call must not be used after this.
        window_ = std::make_unique<QWidget>();
        window_->resize(size);
        window_->show();
        auto* dialog = new ConflictDialog(conflict, english, window_.get());
        dialog->open();
        settle();
        return dialog;
    }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
        if (!dir.isEmpty())
            window_->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

private slots:
    // Runs after each test and each data row, also when a failed check returned early, and takes a
    // dialog that is still open down with its parent window.
    void cleanup() { window_.reset(); }

    void showsTheCollidingFieldsInBothLanguages_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QStringList>("other");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // The dates are expected inside a left-to-right isolate (U+2066 to U+2069), which keeps
        // their parts in order within Arabic text. A dialog that drops the marks fails the
        // comparison even if it looks the same.
        const QString day12 = QChar(0x2066) + QStringLiteral("2026-5-12") + QChar(0x2069);
        const QString day13 = QChar(0x2066) + QStringLiteral("2026-5-13") + QChar(0x2069);
        const SyncConflict c = renamedTwice();
        const QString mineTitle = QString::fromStdString(c.local["title"].get<std::string>());
        const QString otherTitle = QString::fromStdString(c.remote["title"].get<std::string>());
        // "2 sub-tasks" comes from the two entries of the local array. The remote version has no
        // such key, which has to show as a dash and not as a count of zero.
        QTest::newRow("en") << true << QStringList{"Title", "Done", "Day", "Sub-tasks"}
                            << QStringList{mineTitle, "✅ Yes", day12, "2 sub-tasks"}
                            << QStringList{otherTitle, "No", day13, "—"} << Qt::LeftToRight;
        QTest::newRow("ar") << false << QStringList{"العنوان", "تم الإنجاز", "اليوم", "المهام الفرعية"}
                            << QStringList{mineTitle, "✅ نعم", day12, "2 مهام فرعية"}
                            << QStringList{otherTitle, "لا", day13, "—"} << Qt::RightToLeft;
    }
    void showsTheCollidingFieldsInBothLanguages() {
        QFETCH(bool, english);
        QFETCH(QStringList, names);
        QFETCH(QStringList, mine);
        QFETCH(QStringList, other);
        QFETCH(Qt::LayoutDirection, direction);
        ConflictDialog* dialog = open(renamedTwice(), english);
        QCOMPARE(dialog->layoutDirection(), direction);
        QCOMPARE(dialog->title(), english ? QString("Changed on two devices") : QString("تعديل على جهازين"));
        QCOMPARE(texts(dialog, "fieldName"), names);
        QCOMPARE(texts(dialog, "mineValue"), mine);
        QCOMPARE(texts(dialog, "otherValue"), other);
        // Each version's one-line description stays above the fields.
        const QStringList summaries = texts(dialog, "summary");
        // A failed check returns from the test, so the two indexes below are reached only with two
        // entries: the local version first, then the remote one.
        QCOMPARE(summaries.size(), 2);
        QVERIFY(summaries[0].startsWith(QStringLiteral("📝 Call the bank about")));
        QVERIFY(summaries[1].startsWith(QStringLiteral("📝 Call the bank, then")));
        // The row of a field reads in the language's direction: its name first.
        const auto* name = dialog->findChildren<QLabel*>("fieldName").front();
        const auto* value = dialog->findChildren<QLabel*>("mineValue").front();
        // The two labels may have different parents, so both corners are mapped into the dialog
        // before their x positions are compared.
        const QPoint nameAt = name->mapTo(dialog, QPoint());
        const QPoint valueAt = value->mapTo(dialog, QPoint());
        QVERIFY(english ? nameAt.x() < valueAt.x() : nameAt.x() > valueAt.x());

        const QWidget* card = dialog->card();
        QVERIFY2(layoutFaults(card).isEmpty(), qPrintable(layoutFaults(card).join('\n')));
        QVERIFY(window_->rect().contains(card->geometry()));
        shoot(english ? "conflict-fields-en" : "conflict-fields-ar");
    }

    // Without known fields (a deletion against an edit, or no base) the dialog shows the two versions only.
    void deletionShowsTheVersionsOnly() {
        // The null remote version stands for the deletion. The field list and the base are left at
        // their defaults, so there is nothing to set side by side.
        SyncConflict c{"task:t_1", "task", Json::parse(R"({"title":"Buy bread"})"), nullptr, 4};
        ConflictDialog* dialog = open(c, true);
        QVERIFY(!dialog->findChild<QWidget*>("collidingFields"));
        QCOMPARE(texts(dialog, "summary"), (QStringList{"📝 Buy bread", "🗑️ Deleted"}));
        shoot("conflict-deleted-en");
    }

    void answers() {
        // "Keep the other one" answers false; the filled button, Escape and a tap beside the card keep mine.
        ConflictDialog* dialog = open(renamedTwice(), true);
        bool finished = false;
        connect(dialog, &PaperDialog::finished, this, [&] { finished = true; });
        // Each click goes straight to the named widget, whatever lies on top of it, so the corner
        // is tried on the window and on the dialog. Neither may close the dialog or give an
        // answer.
        QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        settle();
        QVERIFY(!finished && dialog->isOpen());
        // The answer is read after the dialog has closed, so it must not delete itself on closing.
        // Each part of this test therefore deletes its dialog by hand before the next one opens.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->findChild<QPushButton*>("keepOther")->click();
        QVERIFY(finished);
        QVERIFY(!dialog->keepsMine());
        delete dialog;

        dialog = open(renamedTwice(), false);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isOpen());
        QVERIFY(dialog->keepsMine());
        delete dialog;

        dialog = open(renamedTwice(), false);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        // Checked before the click, while the dialog is still open for an answer.
        QVERIFY(dialog->findChild<QPushButton*>("keepMine")->isDefault());
        dialog->findChild<QPushButton*>("keepMine")->click();
        QVERIFY(!dialog->isOpen() && dialog->keepsMine());
        delete dialog;
    }

    // In a small window the card keeps inside it and its body scrolls; nothing is cut or overlaps.
    void smallWindow() {
        ConflictDialog* dialog = open(renamedTwice(), false, {640, 420});
        const QWidget* card = dialog->card();
        QVERIFY(window_->rect().contains(card->geometry()));
        QVERIFY2(layoutFaults(card).isEmpty(), qPrintable(layoutFaults(card).join('\n')));
        shoot("conflict-fields-small-ar");
    }
};

// The test class is declared in a .cpp, so the moc code for its Q_OBJECT has to be included here,
// after the class.
QTEST_MAIN(TestConflictDialog)
#include "test_conflict_dialog.moc"
