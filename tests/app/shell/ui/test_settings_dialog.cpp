// The settings dialog and the assistant chip on a real notebook screen over a document in a temporary folder,
// under the offscreen platform, with the window channel's host side listening.

#include "core/app_context.h"
#include "core/app_storage.h"
#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/header_bar.h"
#include "core/ui/notice_bar.h"
#include "core/ui/side_menu.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "shell/ui/app_root.h"
#include "shell/ui/assistant_chip.h"
#include "shell/ui/settings_dialog.h"
#include "shell/ui/settings_frame_hook.h"
#include "shell/ui/switch_button.h"
#include "shell/ui/tarnwick_screen.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// The text typed into the key field by aiSectionRefitsAndTheKeyStaysInMemoryOnly, which then looks
// for it in the saved files, the log and the clipboard. It has to stay distinctive: a short or
// common string could turn up there by chance and fail the test.
const QString kSecret = QStringLiteral("AIzaSyTEST-key-4f9c-never-stored");

// Filled by keepLog. It sits at namespace level because qInstallMessageHandler takes a plain
// function pointer, so the handler cannot capture a list of its own.
QStringList logLines;
// While installed, this replaces Qt's own output: messages land in logLines and are not printed.
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    logLines << message;
}

// Saves a picture of the widget when VELMORA_SHOT_DIR is set.
void shoot(QWidget& w, const QString& name) {
    // Deferred layouts and the dialog's refit first: a redraw of the whole screen can outlast one short wait.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(20);
    // Without the variable only the waits above run, so a test's timing is the same whether or not
    // pictures are kept.
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Gives an empty string when the window has no bar and also when the bar is hidden, so a leftover
// text in a hidden bar never counts as a notice. isVisible() needs the parents shown too, which is
// why the screen must have been shown first.
QString noticeText(QWidget& window) {
    auto* bar = window.findChild<NoticeBar*>();
    return bar && bar->isVisible() ? bar->text() : QString();
}

// Every byte of every file under a folder.
QByteArray allFiles(const QString& folder) {
    // The contents are joined into one array so that a single contains() searches everything.
    // Hidden files are listed as well, and a file that cannot be opened is skipped without a word,
    // so a caller has to check that the result is not empty before drawing anything from an
    // absence.
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

} // namespace

// The temporary folder, the message hub and the host channel are set up once and shared by all the
// tests, while each test builds its own Screen. The folder and hostCalls therefore carry over from
// test to test: a test that counts host calls clears the list first.
class TestSettingsDialog : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    // Joins both ends of the window channel inside this process: the program sends on appSide()
    // and hostChannel listens on hostSide(). It is declared before hostChannel because members are
    // destroyed in reverse order, so the channel goes while the hub still exists.
    engine::MessageHub hub;
    std::unique_ptr<engine::MethodChannel> hostChannel;
    // Method name and arguments of each call the host side received, in order of arrival.
    QList<std::pair<QString, engine::EncodableValue>> hostCalls;

    // A shown notebook screen at a fixed time. The clock is declared before the screen so that the
    // manual time is already in force while the screen is built and still in force while it is
    // destroyed.
    struct Screen {
        // 10:00 on 9 January 2026, a Friday; chipCopiesTheDaysSummary depends on this date in its
        // task key and in the expected heading.
        ScopedManualClock clock{LocalDateTime(2026, 1, 9, 10, 0)};
        TarnwickScreen screen;
        // The screen is resized before it is shown, so its first layout already has the tested
        // size. It must be shown at all because the tests ask isVisible(), which is false for
        // children of a hidden window.
        explicit Screen(bool english, QSize size = {1366, 788}) : screen(english) {
            screen.resize(size);
            screen.show();
        }
        TarnwickScreenState& state() { return screen.state(); }
        // Opens the dialog directly, without going through the side menu. The auto-start link does
        // nothing here, so these dialogs send no setAutoStart call of their own; the two
        // auto-start tests take other routes.
        SettingsDialog* open(bool signedIn = false, std::function<void()> deleteAccount = {}) {
            SettingsDialogLinks links;
            // Captured by value: the dialog may ask long after open() has returned and its
            // parameter is gone.
            links.signedIn = [signedIn] { return signedIn; };
            links.deleteAccount = std::move(deleteAccount);
            links.setAutoStart = [](bool) {};
            return openSettingsDialog(&screen, state(), links);
        }
    };

    // Reads the saved document back from disk, for checks that a change was stored and not just
    // held in memory. An unreadable file gives an empty array, which makes a contains() check fail
    // rather than pass.
    QByteArray documentText() {
        AppStorage::waitForSaves(); // saves run on their own thread
        // Dereferencing relies on file() holding a value, which initTestCase checks before any
        // test runs.
        QFile f(*AppStorage::file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // The order matters: the environment first, then the storage, and the host side before the
    // first screen, whose start-up calls already go over the channel.
    void initTestCase() {
        QVERIFY(home.isValid());
        // Both variables point into the temporary folder and must be set before
        // AppStorage::init(), so that the tests write there and not into the user's own settings.
        qputenv("APPDATA", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
        AppStorage::init();
        QVERIFY(AppStorage::file());
        TarnwickApp::applyTheme();
        installSettingsFrameHook();
        // The context keeps a plain pointer into this object's hub; cleanupTestCase takes it away
        // again.
        AppContext::instance().messenger = &hub.appSide();
        hostChannel = std::make_unique<engine::MethodChannel>(hub.hostSide(), "notebook/window");
        // Each call is recorded and then answered with success, so the sender gets a reply
        // whatever the method is.
        hostChannel->setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult& result) {
            hostCalls << std::pair{QString::fromStdString(call.method), call.arguments};
            result.success();
        });
    }

    // The hub is a member and dies with the test object, while the context is a global instance
    // that would be left pointing at it.
    void cleanupTestCase() { AppContext::instance().messenger = nullptr; }

    void menuEntryOpensTheDialogAndMendsTheProvider() {
        Screen s(true);
        // A provider name the dialog does not offer. Opening the dialog has to replace it with
        // "Gemini (Google)", in memory and in the saved document, before the user touches
        // anything.
        s.state().setState([&] { s.state().data().aiProvider = QStringLiteral("Bard"); });
        s.screen.sideMenu()->open();
        s.screen.sideMenu()->choose(SideMenu::Entry::Settings);
        auto* dialog = qobject_cast<SettingsDialog*>(PaperDialog::topmost(&s.screen));
        QVERIFY(dialog);
        QCOMPARE(s.state().data().aiProvider, QStringLiteral("Gemini (Google)"));
        QVERIFY(documentText().contains("\"aiProvider\": \"Gemini (Google)\""));
        QVERIFY(dialog->title().endsWith(QStringLiteral("Planner & AI Settings")));
        QCOMPARE(dialog->layoutDirection(), Qt::LeftToRight);
        // A fixed count: adding or removing a currency in the list means changing it here too.
        QCOMPARE(dialog->currencyPicker()->count(), 24);
        // Symbol, two spaces, name; led by a left-to-right mark so "ر.ق  Qatari Riyal" keeps its order.
        QCOMPARE(dialog->currencyPicker()->itemText(0), QStringLiteral("\u200E$  US Dollar (USD)"));
        // Qt reads a single "&" in a button's text as the mark of a shortcut letter, so a visible
        // one is written twice.
        QCOMPARE(dialog->closeButton()->text(), QStringLiteral("Save && Close")); // shown as "Save & Close"
        QVERIFY(!dialog->deleteButton()->isVisible());                            // not signed in
        dialog->closeButton()->click();
        QVERIFY(!PaperDialog::topmost(&s.screen));
    }

    // Covers the shown week start in three states: not chosen in Arabic (Saturday), not chosen in
    // English (Sunday), and chosen (Monday), where the language no longer has a say.
    void weekStartFollowsTheLanguageUntilChosen() {
        Screen s(false);
        SettingsDialog* dialog = s.open();
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        // Button ids count the choices in order, 0 for Saturday, 1 for Sunday and 2 for Monday;
        // they are not the numbers stored in the notebook.
        QCOMPARE(dialog->weekButtons()->checkedId(), 0); // Saturday
        QCOMPARE(dialog->weekButtons()->button(0)->text(), QStringLiteral("السبت"));
        // The currency list opens right to left, each item led by a right-to-left mark ("CHF" stays after the
        // name's start).
        QCOMPARE(dialog->currencyPicker()->view()->window()->layoutDirection(), Qt::RightToLeft);
        // The item starts with a right-to-left mark (U+200F), and the symbol stands inside a
        // left-to-right isolate (U+2066 to U+2069), so its direction cannot disturb the Arabic
        // name that follows.
        QCOMPARE(dialog->currencyPicker()->itemText(0), QStringLiteral("\u200F\u2066$\u2069  الدولار الأمريكي (USD)"));
        dialog->languageButtons()->button(1)->click();
        QVERIFY(s.state().isEnglish());
        QCOMPARE(dialog->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(dialog->weekButtons()->checkedId(), 1); // Sunday
        QCOMPARE(dialog->currencyPicker()->view()->window()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(dialog->weekButtons()->button(1)->text(), QStringLiteral("Sunday"));
        // The checked button moved from Saturday to Sunday, yet nothing was stored: the day shown
        // is worked out from the language for as long as weekStart is empty.
        QVERIFY(!s.state().data().weekStart);

        // Button id 2 is stored as weekStart 1, both in memory and in the file.
        dialog->weekButtons()->button(2)->click(); // Monday
        QCOMPARE(s.state().data().weekStart, std::optional<int>(1));
        QVERIFY(documentText().contains("\"weekStart\": 1"));
        // Back to Arabic, where the unchosen default was Saturday: the picked Monday must stay.
        dialog->languageButtons()->button(0)->click();
        QCOMPARE(dialog->weekButtons()->checkedId(), 2);

        dialog->paperChips()->button(2)->click();
        QCOMPARE(s.state().data().paperTheme, 2);
        QCOMPARE(dialog->paperChips()->button(2)->text(), QStringLiteral("ليلي داكن"));
        QTest::keyClick(dialog, Qt::Key_Escape); // closing another way keeps every change
        QVERIFY(!dialog->isOpen());
        QCOMPARE(s.state().data().paperTheme, 2);
    }

    void defaultCurrencyConvertsOnlyTheMainAccount() {
        Screen s(true);
        s.state().setState([&] {
            NotebookData& d = s.state().data();
            // Fixes the rate so the result is known: 100.00 $ at 0.92 gives 92.00 €.
            d.rates.insertOrAssign(QStringLiteral("EUR"), 0.92);
            d.accounts.front()->balance = 100.0;
            // A second account in the old default currency. It must keep its 40.00 $, which shows
            // that the conversion is for the first account and not for every account in dollars.
            d.accounts.push_back(std::make_unique<WalletAccount>("acc_2", "Cash", currencyByCode(u"USD"), 40.0));
        });
        SettingsDialog* dialog = s.open();
        QComboBox* picker = dialog->currencyPicker();
        QCOMPARE(picker->currentData().toString(), QStringLiteral("USD"));
        const int eur = picker->findData(QStringLiteral("EUR"));
        picker->setCurrentIndex(eur);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it by hand to stand for that choice.
        emit picker->activated(eur);
        // A reference to the live notebook, so the comparisons further down see later changes
        // without fetching it again.
        const NotebookData& d = s.state().data();
        QCOMPARE(d.defaultCurrency->code, QStringLiteral("EUR"));
        QCOMPARE(d.accounts[0]->balance, 92.0);
        QCOMPARE(d.accounts[0]->currency->code, QStringLiteral("EUR"));
        QCOMPARE(d.accounts[1]->balance, 40.0);
        QCOMPARE(noticeText(s.screen),
                 QStringLiteral("Converted \"Main Account\" from 100.00 $ to 92.00 € (approximate rate)"));
        // The message stays for 6 seconds, longer than the window's other notices.
        NoticeBar* bar = s.screen.findChild<NoticeBar*>();
        // The timer is found as a child of the bar. Its interval is read instead of waiting the
        // six seconds out.
        auto* hideTimer = bar->findChild<QTimer*>();
        QVERIFY(hideTimer && hideTimer->isActive() && hideTimer->isSingleShot());
        QCOMPARE(hideTimer->interval(), 6'000);
        QVERIFY(hideTimer->interval() > NoticeBar::visibleMs);
        shoot(s.screen, QStringLiteral("settings-currency-en"));

        // A wheel turned over the picker, or an arrow key on it, does not step through currencies (each step
        // would convert and round again): the wheel scrolls the settings, the key opens the list.
        QWheelEvent wheel(QPointF(10, 10), picker->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // An angle of -120 is one notch downwards. sendEvent() delivers it at once, so the checks
        // below already see its effect.
        QCoreApplication::sendEvent(picker, &wheel);
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down);
        // A letter is tried too, because a combo box normally jumps to an item by typed text.
        QTest::keyClick(picker, Qt::Key_Y);
        QCOMPARE(d.defaultCurrency->code, QStringLiteral("EUR"));
        QCOMPARE(d.accounts[0]->balance, 92.0);
        QTRY_VERIFY(picker->view()->isVisible());
        picker->hidePopup();

        // The main account's own currency again: the default changes, the balance stays, nothing is said.
        bar->hide();
        // The bar was hidden first, so if it is visible afterwards a new notice must have been
        // shown. Choosing EUR again must not apply the rate a second time, which would turn 92.00
        // into 84.64.
        emit picker->activated(eur);
        QCOMPARE(d.accounts[0]->balance, 92.0);
        QVERIFY(!bar->isVisible());
    }

    void autoStartSwitchTellsTheHost() {
        Screen s(true);
        SettingsDialogLinks links;
        // The channel object is a temporary that lives just for this call. It dereferences the
        // messenger set in initTestCase.
        links.setAutoStart = [](bool on) {
            // The program's own link: the window channel.
            engine::MethodChannel(*AppContext::instance().messenger, "notebook/window")
                .invokeMethod("setAutoStart", engine::EncodableMap{{"on", on}});
        };
        SettingsDialog* dialog = openSettingsDialog(&s.screen, s.state(), links);
        // The switch starts on, so the single click below turns it off and the host must receive
        // false.
        QVERIFY(dialog->autoStartSwitch()->isChecked());
        QTest::qWait(20); // the screen's own start-up calls (autostart, tray texts) arrive first
        hostCalls.clear();
        dialog->autoStartSwitch()->click();
        QVERIFY(!s.state().data().autoStart);
        QVERIFY(documentText().contains("\"autoStart\": false"));
        // The call reaches the host side through the event loop, so the test waits for it instead
        // of comparing at once.
        QTRY_COMPARE(hostCalls.size(), 1);
        QCOMPARE(hostCalls[0].first, QStringLiteral("setAutoStart"));
        QCOMPARE(hostCalls[0].second, engine::EncodableValue(engine::EncodableMap{{"on", false}}));
        dialog->done(true);
    }

    // No link is passed in here: the dialog comes from the side menu, so the calls counted below
    // come from the program's own wiring.
    void menuHookSendsAutoStartOverTheChannel() {
        Screen s(false);
        s.screen.sideMenu()->choose(SideMenu::Entry::Settings);
        auto* dialog = qobject_cast<SettingsDialog*>(PaperDialog::topmost(&s.screen));
        QVERIFY(dialog);
        QTest::qWait(20); // the screen's own start-up calls (autostart, tray texts) arrive first
        hostCalls.clear();
        dialog->autoStartSwitch()->click();
        // Off and then on again. Two calls must arrive, the second carrying true, so quick clicks
        // are neither merged nor sent out of order.
        dialog->autoStartSwitch()->click();
        QTRY_COMPARE(hostCalls.size(), 2);
        QCOMPARE(hostCalls[1].second, engine::EncodableValue(engine::EncodableMap{{"on", true}}));
        dialog->done(true);
    }

    void aiSectionRefitsAndTheKeyStaysInMemoryOnly() {
        logLines.clear();
        // Installed before the screen is built, so that messages from its construction are caught
        // as well.
        const QtMessageHandler previous = qInstallMessageHandler(keepLog);
        {
            Screen s(true, {1920, 1080}); // room for the card to grow and shrink with the AI section
            AssistantChip* chip = s.screen.findChild<AssistantChip*>();
            QVERIFY(chip);
            QVERIFY(!chip->isVisible());

            SettingsDialog* dialog = s.open();
            QVERIFY(!dialog->aiSection()->isVisible());
            QWidget* card = dialog->findChild<QWidget*>(QStringLiteral("paperDialogCard"));
            QVERIFY(card);
            // Measured with the AI section still closed; the card has to exceed this height and
            // later return to exactly this value.
            const int closedHeight = card->height();
            dialog->aiSwitch()->click();
            QVERIFY(s.state().data().aiEnabled);
            QVERIFY(dialog->aiSection()->isVisible());
            // The card's refit is deferred, so its height is polled, while the section's own
            // visibility can be checked right after the click.
            QTRY_VERIFY(card->height() > closedHeight); // the card grew with its content
            QVERIFY(chip->isVisible());
            QCOMPARE(dialog->providerPicker()->currentText(), QStringLiteral("Gemini (Google)"));
            QCOMPARE(dialog->keyField()->echoMode(), QLineEdit::Password);
            // Hidden with the bullet "•".
            QCOMPARE(dialog->keyField()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                            dialog->keyField()),
                     0x2022);
            QCOMPARE(dialog->keyField()->placeholderText(), QStringLiteral("AIzaSy..."));

            dialog->keyField()->setFocus();
            // Typed key by key as a user would, without leaving the field or closing the dialog:
            // the state must already hold the whole text.
            QTest::keyClicks(dialog->keyField(), kSecret);
            QCOMPARE(s.state().assistantKey, kSecret);
            dialog->providerPicker()->setCurrentIndex(2);
            emit dialog->providerPicker()->activated(2);
            QCOMPARE(s.state().data().aiProvider, QStringLiteral("OpenAI (ChatGPT)"));
            shoot(s.screen, QStringLiteral("settings-ai-en"));

            dialog->aiSwitch()->click();
            QTRY_VERIFY(!dialog->aiSection()->isVisible());
            QTRY_COMPARE(card->height(), closedHeight); // and shrank again
            dialog->aiSwitch()->click();
            // Switching the section off hides the field but must not forget what was typed.
            QCOMPARE(dialog->keyField()->text(), kSecret); // still in memory
            dialog->languageButtons()->button(0)->click();
            shoot(s.screen, QStringLiteral("settings-ai-ar"));
            dialog->closeButton()->click();

            // A new dialog has its own key field, so the text in it can only have come from the
            // screen's state.
            SettingsDialog* again = s.open();
            QCOMPARE(again->keyField()->text(), kSecret);
            again->done(true);

            chip->click(); // the summary goes to the clipboard
            // The language was switched to Arabic above, so the heading looked for is the Arabic
            // one.
            QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("الحسابات المالية")));
            QVERIFY(!QGuiApplication::clipboard()->text().contains(kSecret));
            // One more save while the key is still in memory, so that the files are written at the
            // moment a leak would show.
            s.state().persist();
        }
        // The screen has been destroyed at the end of the block above, so messages from its
        // teardown are in logLines too.
        qInstallMessageHandler(previous);
        const QByteArray files = allFiles(home.path());
        // Without this check, an empty folder would let the next one pass without having searched
        // anything.
        QVERIFY(!files.isEmpty());
        QVERIFY(!files.contains(kSecret.toUtf8()));
        QVERIFY(!logLines.join('\n').contains(kSecret));
    }

    void deleteButtonOnlyWhenSignedIn() {
        Screen s(false);
        bool asked = false;
        // The link sets a local flag, so the test sees that the button called it and can then
        // check that the dialog closed as well.
        SettingsDialog* dialog = s.open(true, [&] { asked = true; });
        QVERIFY(dialog->deleteButton()->isVisible());
        QCOMPARE(dialog->deleteButton()->text(), QStringLiteral("حذف الحساب نهائياً"));
        dialog->deleteButton()->click();
        QVERIFY(asked);
        QVERIFY(!dialog->isOpen());
    }

    void chipCopiesTheDaysSummary() {
        Screen s(true);
        s.state().setState([&] {
            NotebookData& d = s.state().data();
            d.aiEnabled = true;
            // Day keys carry no leading zeros: "2026-1-9", not "2026-01-09". Under another
            // spelling the task would be missing from the summary.
            d.tasks[QStringLiteral("2026-1-9")].push_back(std::make_unique<TaskItem>("Call the bank", "🔥"));
        });
        auto* chip = s.screen.findChild<AssistantChip*>();
        QVERIFY(chip->isVisible());
        QCOMPARE(chip->text(), QStringLiteral("✨ Ask Free Gemini"));
        shoot(s.screen, QStringLiteral("assistant-chip-en"));
        // The clipboard is shared by the whole process and may still hold a summary from an
        // earlier test.
        QGuiApplication::clipboard()->clear();
        chip->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QStringLiteral("Daily Summary for Friday, Jan 9, 2026:\nTasks: Call the bank\n")));
        QVERIFY(copied.contains(QStringLiteral("Financial Accounts: Main Account: 0.0 $\n")));
        QCOMPARE(noticeText(s.screen),
                 QStringLiteral("✅ Summary copied! Open https://gemini.google.com/app and paste (Ctrl+V)."));
        // No dialog is open here, so the chip has to follow language and data changes by itself.
        s.state().toggleLanguage();
        QCOMPARE(chip->text(), QStringLiteral("✨ استشارة Gemini المجاني"));
        s.state().setState([&] { s.state().data().aiEnabled = false; });
        QVERIFY(!chip->isVisible());
    }

    // Qt Test pairs this with the function of the same name without _data and runs that function
    // once for each row.
    void dialogFitsSmallAndLargeWindows_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Arabic 1024x640") << false << QSize(1024, 640);
        QTest::newRow("English 1024x640") << true << QSize(1024, 640);
        QTest::newRow("Arabic 1920x1080") << false << QSize(1920, 1080);
        QTest::newRow("English 1920x1080") << true << QSize(1920, 1080);
    }

    void dialogFitsSmallAndLargeWindows() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        Screen s(english, size);
        // With the AI section on and a signed-in user, the optional parts of the dialog are all
        // shown, so this is the tallest content to fit.
        s.state().setState([&] { s.state().data().aiEnabled = true; });
        SettingsDialog* dialog = s.open(true);
        QTest::qWait(50);
        QWidget* card = dialog->card();
        QVERIFY(QRect(QPoint(), size).contains(card->geometry()));
        // Every control is reachable: inside the card, or inside a body that scrolls up and down (never sideways:
        // the column keeps its width beside the scroll bar).
        QScrollArea* scroll = dialog->bodyScroll();
        // If the scroll bar took its width from the column, the content would be squeezed or
        // scroll sideways; both are ruled out here.
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("settingsColumn"))->width(), SettingsDialog::columnWidth);
        if (!scroll->verticalScrollBar()->isVisible()) {
            for (QWidget* control :
                 {static_cast<QWidget*>(dialog->keyField()), static_cast<QWidget*>(dialog->closeButton())})
                QVERIFY2(card->rect().contains(QRect(control->mapTo(card, QPoint()), control->size())),
                         qPrintable(control->objectName()));
        } else {
            // A vertical scroll bar in a 1080 pixel high window is a failure, not just another
            // layout.
            QCOMPARE(size.height(), 640); // only the small window needs to scroll
            // Being able to scroll is not enough: after scrolling, the whole field, measured in
            // viewport coordinates, must lie inside the viewport.
            scroll->ensureWidgetVisible(dialog->keyField());
            QVERIFY(scroll->viewport()->rect().contains(
                QRect(dialog->keyField()->mapTo(scroll->viewport(), QPoint()), dialog->keyField()->size())));
        }
        QVERIFY(dialog->closeButton()->isVisible());
        // Gives names such as settings-ar-1024x640, so the four rows do not overwrite each other's
        // pictures.
        shoot(s.screen,
              QStringLiteral("settings-%1-%2x%3").arg(english ? "en" : "ar").arg(size.width()).arg(size.height()));
        dialog->done(true);
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
