// The notebook frame joined to the window bridge, with a stand-in for the host on the real messenger:
// the header's buttons, drag and double click, the side menu's quit, the tray texts, the autostart call
// at start and the maximise button following the host. Without a host the same clicks do nothing.

#include "core/app_context.h"
#include "core/app_storage.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/header_bar.h"
#include "core/ui/side_menu.h"
#include "shell/ui/app_root.h"
#include "shell/ui/tarnwick_screen.h"
#include "shell/ui/window_frame_hook.h"
#include "window/ui/window_resize_edges.h"
#include "window/window_control.h"

#include "engine/method_channel.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace engine;

namespace {

// Each test declares it before the screen or root window, so it is destroyed after them and the
// messenger pointer stays valid for as long as they live.
struct HostStandIn {
    MessageHub hub;
    // Built from hub.hostSide(), so hub must stay declared above it: members are initialised in
    // the order of declaration.
    MethodChannel channel{hub.hostSide(), WindowControl::kChannel};
    std::vector<MethodCall> calls;
    bool maximized = false;

    HostStandIn() {
        // The handler captures this, so the object must stay where it was built. Every call is
        // recorded before it is answered, and toggleMaximize answers with the state after the
        // flip.
        channel.setMethodCallHandler([this](const MethodCall& call, MethodResult& result) {
            calls.push_back(call);
            if (call.method == "toggleMaximize") {
                maximized = !maximized;
                result.success(maximized);
            } else {
                result.success();
            }
        });
        // The app's calls go out through this pointer. The destructor sets it back to null, which
        // is the state the test without a host starts from.
        AppContext::instance().messenger = &hub.appSide();
    }
    ~HostStandIn() { AppContext::instance().messenger = nullptr; }

    QStringList methods() const {
        QStringList names;
        for (const MethodCall& c : calls)
            names << QString::fromStdString(c.method);
        return names;
    }
    void clear() { calls.clear(); }
};

QToolButton* button(const TarnwickScreen& screen, const char* name) {
    return screen.header()->findChild<QToolButton*>(name);
}

} // namespace

class TestWindowFrame : public QObject {
    Q_OBJECT
    QTemporaryDir data_;

private slots:
    // APPDATA is pointed at the temporary directory before the storage is reloaded, so that the
    // reload does not work on the user's own notebook.
    void initTestCase() {
        qputenv("APPDATA", data_.path().toUtf8());
        AppStorage::reload();
        TarnwickApp::applyTheme();
        installWindowFrameHook();
    }
    // The maximised value is shared by all tests and outlives their screens. Without the reset,
    // the true left by the host's "maximized" call would reach the next test, which expects false.
    void init() { WindowControl::maximized().set(false); }

    void startSendsAutostartAndTrayTexts() {
        HostStandIn host;
        TarnwickScreen screen(false);
        // The calls arrive through the event loop, not inside the constructor, so the comparison
        // retries until both are there.
        QTRY_COMPARE(host.methods(), (QStringList{"setAutoStart", "setTrayTexts"}));
        QVERIFY(host.calls[0].arguments.boolAt("on"));
        QCOMPARE(host.calls[1].arguments.textAt("open"), std::string("فتح المفكرة"));

        host.clear();
        screen.state().toggleLanguage();
        screen.state().setViewState({}); // a plain redraw: the language did not change again
        QTRY_COMPARE(host.methods(), QStringList{"setTrayTexts"});
        // The retrying comparison above passes as soon as the list matches. The wait gives a
        // second setTrayTexts, caused by the redraw, time to arrive and fail the next check.
        QTest::qWait(20);
        QCOMPARE(host.methods(), QStringList{"setTrayTexts"});
        QCOMPARE(host.calls[0].arguments.textAt("quit"), std::string("Quit completely"));
    }

    void headerButtonsDragAndDoubleClickReachTheHost() {
        HostStandIn host;
        // A screen built with true has English texts, one built with false Arabic ones, as the
        // tooltips compared in these tests show.
        TarnwickScreen screen(true);
        screen.resize(1200, 760);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Waits for the two calls made at start, so that clear() removes them and they cannot land
        // among the calls checked below.
        QTRY_COMPARE(host.calls.size(), std::size_t(2));
        host.clear();

        QToolButton* maximize = button(screen, "maximizeButton");
        QCOMPARE(maximize->toolTip(), QString("Maximize"));
        QTest::mouseClick(maximize, Qt::LeftButton);
        QTRY_VERIFY(WindowControl::maximized().value());
        QCOMPARE(maximize->toolTip(), QString("Restore"));

        // Double click on the header restores it again.
        HeaderBar* header = screen.header();
        const QPoint free(header->width() / 2, header->height() / 2);
        QTest::mouseDClick(header, Qt::LeftButton, {}, free);
        QTRY_VERIFY(!WindowControl::maximized().value());
        QCOMPARE(maximize->toolTip(), QString("Maximize"));

        QTest::mouseClick(button(screen, "minimizeButton"), Qt::LeftButton);
        QTest::mousePress(header, Qt::LeftButton, {}, free);
        QTest::mouseMove(header, free + QPoint(20, 5));
        QTest::mouseRelease(header, Qt::LeftButton, {}, free + QPoint(20, 5));
        // The list covers the whole sequence since clear(). The double click is itself made of
        // presses, yet no startDrag may stand between its toggle and the minimize.
        QTRY_COMPARE(host.methods(), (QStringList{"toggleMaximize", "toggleMaximize", "minimize", "startDrag"}));
    }

    void closeHidesWithTheHintOnceAndQuitQuits() {
        HostStandIn host;
        TarnwickScreen screen(true);
        screen.show();
        QTRY_COMPARE(host.calls.size(), std::size_t(2));
        host.clear();
        QToolButton* close = button(screen, "closeButton");
        QCOMPARE(close->toolTip(), QString("Close (stays next to the clock)"));
        QTest::mouseClick(close, Qt::LeftButton);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(host.calls.size(), std::size_t(2));
        QVERIFY(host.calls[0].arguments.boolAt("hint"));
        // Asked with true as the second argument, so that a missing hint does not pass for false.
        QVERIFY(!host.calls[1].arguments.boolAt("hint", true));
        QVERIFY(screen.state().data().trayHintShown);

        host.clear();
        // The signal is emitted directly, so the menu need not be opened first.
        emit screen.sideMenu()->entryChosen(SideMenu::Entry::Quit);
        QTRY_COMPARE(host.methods(), QStringList{"quit"});
    }

    void hostsMaximizedTurnsTheButtonAndTheGrips() {
        HostStandIn host;
        TarnwickApp root;
        auto* screen = new TarnwickScreen(true);
        root.showPage(screen);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        auto* edges = root.findChild<WindowResizeEdges*>();
        QVERIFY(edges);
        QVERIFY(edges->gripsShown());
        std::optional<MethodReply> reply;
        // This call goes the other way, from host to app. The reply shows that the app has handled
        // it, so the tooltip and grips can be checked at once afterwards.
        host.channel.invokeMethod("maximized", true, [&](const MethodReply& r) { reply = r; });
        QTRY_VERIFY(reply.has_value());
        QCOMPARE(button(*screen, "maximizeButton")->toolTip(), QString("Restore"));
        QVERIFY(!edges->gripsShown());
    }

    void withoutAHostEveryWindowActionDoesNothing() {
        TarnwickScreen screen(false);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        for (const char* name : {"minimizeButton", "maximizeButton", "closeButton"})
            QTest::mouseClick(button(screen, name), Qt::LeftButton);
        QTest::mouseDClick(screen.header(), Qt::LeftButton, {}, QPoint(screen.header()->width() / 2, 20));
        emit screen.sideMenu()->entryChosen(SideMenu::Entry::Quit);
        // There is no call to wait for here, so a fixed pause gives a late effect the time to show
        // before the window is checked.
        QTest::qWait(30);
        QVERIFY(screen.isVisible());
        QVERIFY(!WindowControl::maximized().value());
        QCOMPARE(button(screen, "maximizeButton")->toolTip(), QString("تكبير"));
    }
};

QTEST_MAIN(TestWindowFrame)
#include "test_window_frame.moc"
