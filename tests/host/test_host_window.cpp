// The host window on the offscreen platform: shown only after its first frame, hidden for a tray
// start, closing hides it, the placement saved and restored, "maximized" told to the app once per
// change, the tray's texts and menu, and the complete quit.

#include "host_tray.h"
#include "host_window.h"
#include "placement_store.h"
#include "window_channel.h"

#include "engine/method_channel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

using namespace engine;

namespace {

// Records the order in which the content is painted and the window is shown.
class EventOrder final : public QObject {
public:
    // Holds the first paint and the first show only, in the order they came; later repeats are
    // dropped, so the list can be compared exactly.
    QStringList seen;
    // One filter watches both widgets and tells them apart by the object names that Host gives
    // them. Returning false lets every event go on to its widget, so watching doesn't change what
    // happens.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == "content" && !seen.contains("paint"))
            seen << "paint";
        if (event->type() == QEvent::Show && watched->objectName() == "host" && !seen.contains("show"))
            seen << "show";
        return false;
    }
};

// A host window with the app's end of the channel played by the test. The hub is declared first
// and the window last, so the window is destroyed before the channel and the hub it talks through.
// The window is built in the constructor, so a test that wants a saved placement restored must
// store it before it makes a Host.
struct Host {
    MessageHub hub;
    MethodChannel app{hub.appSide(), WindowChannel::kName};
    std::vector<bool> maximizedCalls;
    QWidget* content = new QWidget;
    std::unique_ptr<HostWindow> window;

    Host() {
        content->setObjectName("content");
        // Set before the window exists, so that no "maximized" call can come too early to be
        // recorded.
        app.setMethodCallHandler([this](const MethodCall& call, MethodResult& result) {
            if (call.method == "maximized")
                maximizedCalls.push_back(call.arguments == EncodableValue(true));
            // Calls with other names are answered too, but leave no trace in the list.
            result.success();
        });
        window = std::make_unique<HostWindow>(content, hub.hostSide(), QString());
        window->setObjectName("host");
    }
};

// Lies under the XDG_CONFIG_HOME set in initTestCase; removing this file is how the tests forget a
// saved placement.
QString registryFile(const QTemporaryDir& home) {
    return home.path() + "/config/Tarnwick/registry.ini";
}

} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

    QRect workArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void initTestCase() {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
    }
    // Runs before each test function, so a placement saved by one test never decides where the
    // next one's window opens.
    void init() { QFile::remove(registryFile(home_)); }

    void windowIsShownOnlyAfterItsFirstFrame() {
        Host host;
        EventOrder order;
        host.content->installEventFilter(&order);
        host.window->installEventFilter(&order);
        QVERIFY(host.window->windowFlags().testFlag(Qt::FramelessWindowHint));
        host.window->start(false);
        QVERIFY(!host.window->isVisible()); // nothing before the event loop has run
        QTRY_VERIFY(host.window->isVisible());
        QCOMPARE(order.seen, (QStringList{"paint", "show"}));
    }

    void trayStartStaysHiddenUntilAskedToShow() {
        Host host;
        host.window->start(true);
        // Runs the event loop for a while, so a show that was merely delayed would have happened
        // by the check.
        QTest::qWait(50);
        QVERIFY(!host.window->isVisible());
        host.window->showFromTray();
        QVERIFY(host.window->isVisible());
    }

    void firstStartIsCentredOrFillsASmallWorkArea() {
        Host host;
        const QRect expected = placement::defaultPlacement(workArea());
        QCOMPARE(host.window->geometry(), expected);
        QVERIFY(expected.width() <= placement::kDefaultWidth && expected.height() <= placement::kDefaultHeight);
    }

    void savedPlacementIsRestoredAndMaximisedAtFirstShow() {
        // Stored ahead of the Host, whose construction reads it; the geometry is already right
        // before start() is called.
        placement::store(placement::recordToSave({QRect(20, 30, 400, 300), true, false}));
        Host host;
        QCOMPARE(host.window->geometry(), QRect(20, 30, 400, 300));
        QVERIFY(host.window->restoreMaximized());
        host.window->start(false);
        QTRY_VERIFY(host.window->isVisible());
        QVERIFY(host.window->isMaximized());
        // The list fills only once the event loop delivers the message, so this waits. Being
        // maximised at the first show counts as a change and is told once.
        QTRY_COMPARE(host.maximizedCalls, std::vector<bool>{true});
    }

    void placementOffEveryScreenFallsBackToTheDefault() {
        // The rectangle ends at about -4600, far from the screen. The maximised state saved with
        // it is dropped as well, not just the position.
        placement::store(placement::recordToSave({QRect(-5000, -5000, 400, 300), true, false}));
        Host host;
        QCOMPARE(host.window->geometry(), placement::defaultPlacement(workArea()));
        QVERIFY(!host.window->restoreMaximized());
    }

    void closingHidesToTheTrayAndSavesOnlyWhileVisible() {
        Host host;
        host.window->start(false);
        QTRY_VERIFY(host.window->isVisible());
        host.window->setGeometry(50, 60, 500, 400);
        QVERIFY(host.window->close() == false); // Alt+F4 and the system close command: hidden, not closed
        QVERIFY(!host.window->isVisible());
        QVERIFY(!host.window->quitting());
        // Read straight after close() with no waiting: hiding saves at once and doesn't leave it
        // to the settle delay.
        QCOMPARE(placement::loadSaved()->normal, QRect(50, 60, 500, 400));

        // Hidden: moving it or asking to save changes nothing on disk.
        QFile::remove(registryFile(home_));
        host.window->setGeometry(70, 80, 500, 400);
        host.window->savePlacement();
        // Waits past the settle delay, so a save still pending from either move would have written
        // the file by now.
        QTest::qWait(HostWindow::kPlacementSettleMs + 100);
        QVERIFY(!placement::loadSaved());
    }

    void moveOrResizeSavesOnceItSettles() {
        Host host;
        host.window->start(false);
        QTRY_VERIFY(host.window->isVisible());
        QFile::remove(registryFile(home_));
        host.window->setGeometry(40, 40, 600, 450);
        host.window->setGeometry(45, 45, 610, 460);
        // Both moves happen before the event loop runs again, so nothing may be on disk yet; the
        // save that follows holds the second rectangle.
        QVERIFY(!placement::loadSaved());
        QTRY_VERIFY(placement::loadSaved().has_value());
        QCOMPARE(placement::loadSaved()->normal, QRect(45, 45, 610, 460));
    }

    void minimisedWindowIsSavedAsTheStateItRestoresTo() {
        Host host;
        host.window->start(false);
        QTRY_VERIFY(host.window->isVisible());
        // Maximised first and minimised on top of that: the record must say maximised, since that
        // is the state the window comes back to.
        host.window->toggleMaximize();
        host.window->minimize();
        QVERIFY(host.window->isMinimized());
        host.window->hideToTray(false, {}, {});
        QCOMPARE(placement::loadSaved()->showCommand, placement::kShowMaximized);
        host.window->showFromTray();
        QVERIFY(host.window->isVisible());
        QVERIFY(!host.window->isMinimized());
        QVERIFY(host.window->isMaximized());
    }

    void maximizedIsToldOncePerChange() {
        Host host;
        host.window->start(false);
        QTRY_VERIFY(host.window->isVisible());
        // Gives a wrongly sent message time to arrive before the list is checked for being empty.
        QTest::qWait(20);
        QVERIFY(host.maximizedCalls.empty()); // shown normal: nothing changed
        QVERIFY(host.window->toggleMaximize());
        host.window->notifyMaximized(); // another size step in the same state
        host.window->notifyMaximized();
        // This passes as soon as one true has arrived. A duplicate that came later would still be
        // caught by the next comparison, where the list would be true, true, false.
        QTRY_COMPARE(host.maximizedCalls, std::vector<bool>{true});
        QVERIFY(!host.window->toggleMaximize());
        QTRY_COMPARE(host.maximizedCalls, (std::vector<bool>{true, false}));
    }

    void trayTextsMenuAndLimits() {
        Host host;
        HostTray& tray = host.window->tray();
        QMenu* menu = tray.menu();
        const QList<QAction*> items = menu->actions();
        // The separator is an action too, so two commands make three items, and the second command
        // is at index 2.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), QString("Open"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2]->text(), QString("Quit completely"));
        QCOMPARE(menu->defaultAction(), items[0]);
        QCOMPARE(tray.icon()->toolTip(), QString("Velmora AI"));

        // The Arabic labels turn the menu right to left, and the tooltip of 200 characters is cut
        // to 127.
        host.window->setTrayTexts("فتح المفكرة", "إغلاق البرنامج نهائياً", QString(200, 'x'));
        QCOMPARE(items[0]->text(), QString("فتح المفكرة"));
        QCOMPARE(items[2]->text(), QString("إغلاق البرنامج نهائياً"));
        QCOMPARE(menu->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(tray.icon()->toolTip(), QString(127, 'x'));
        host.window->setTrayTexts("Open the notebook", "Save & quit", "Velmora AI");
        QCOMPARE(menu->layoutDirection(), Qt::LeftToRight);
        // A single ampersand in a menu text marks a shortcut key in Qt, so it is doubled to be
        // shown as itself.
        QCOMPARE(items[2]->text(), QString("Save && quit"));

        QSignalSpy shows(&tray, &HostTray::showRequested);
        emit tray.icon()->activated(QSystemTrayIcon::Trigger);
        // The context activation must not ask for the window; the two requests counted below come
        // from the Trigger activation and the "Open" item.
        emit tray.icon()->activated(QSystemTrayIcon::Context);
        items[0]->trigger();
        QCOMPARE(shows.size(), 2);
    }

    // The limit counts UTF-16 units, as QString does, so a character outside the basic plane takes
    // two of them.
    void textsAreCutWithoutSplittingACharacter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "abc" << 63 << "abc";
        QTest::newRow("exactly the limit") << QString(63, 'a') << 63 << QString(63, 'a');
        QTest::newRow("one over") << QString(64, 'a') << 63 << QString(63, 'a');
        const QString emoji = QString::fromUtf8("🔥"); // two UTF-16 units
        // 62 letters and the pair make 64 units, and a cut at 63 would fall between the two
        // halves. The whole character goes, leaving 62 units, one under the limit.
        QTest::newRow("pair across the limit") << QString(62, 'a') + emoji << 63 << QString(62, 'a');
        // 61 letters and the pair fill the 63 units exactly, so the pair stays and only the "b" is
        // cut.
        QTest::newRow("pair inside the limit") << QString(61, 'a') + emoji + "b" << 63 << QString(61, 'a') + emoji;
    }
    void textsAreCutWithoutSplittingACharacter() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(HostTray::cut(text, limit), expected);
    }

    void quitCompletelySavesRemovesTheIconAndEnds() {
        Host host;
        host.window->start(false);
        QTRY_VERIFY(host.window->isVisible());
        host.window->setGeometry(11, 12, 500, 400);
        // The spy must be in place before the call, because the signal has already been sent when
        // quitCompletely() returns.
        QSignalSpy finished(host.window.get(), &HostWindow::finished);
        host.window->quitCompletely();
        QCOMPARE(finished.size(), 1);
        QVERIFY(host.window->quitting());
        QVERIFY(!host.window->isVisible());
        QVERIFY(!host.window->tray().icon()->isVisible());
        // The move just before quitting is saved without waiting for it to settle.
        QCOMPARE(placement::loadSaved()->normal, QRect(11, 12, 500, 400));
    }

    void quitWhileHiddenKeepsThePlacementFromTheMomentOfHiding() {
        Host host;
        host.window->start(false);
        QTRY_VERIFY(host.window->isVisible());
        host.window->setGeometry(15, 16, 500, 400);
        host.window->hideToTray(true, "title", "body");
        // Moved while hidden: quitting must not write this rectangle over the one saved when the
        // window was hidden.
        host.window->setGeometry(99, 99, 300, 300);
        host.window->quitCompletely();
        QCOMPARE(placement::loadSaved()->normal, QRect(15, 16, 500, 400));
    }

    // Codes 10 to 17 each give one edge, or two for a corner: 13 is top and left. The values just
    // outside that use, such as 18, give an empty result, so a caller has to test it before
    // dereferencing.
    void hitTestCodesMapToEdges() {
        QCOMPARE(*HostWindow::edgesForHitTest(10), Qt::Edges(Qt::LeftEdge));
        QCOMPARE(*HostWindow::edgesForHitTest(11), Qt::Edges(Qt::RightEdge));
        QCOMPARE(*HostWindow::edgesForHitTest(12), Qt::Edges(Qt::TopEdge));
        QCOMPARE(*HostWindow::edgesForHitTest(13), Qt::TopEdge | Qt::LeftEdge);
        QCOMPARE(*HostWindow::edgesForHitTest(14), Qt::TopEdge | Qt::RightEdge);
        QCOMPARE(*HostWindow::edgesForHitTest(15), Qt::Edges(Qt::BottomEdge));
        QCOMPARE(*HostWindow::edgesForHitTest(16), Qt::BottomEdge | Qt::LeftEdge);
        QCOMPARE(*HostWindow::edgesForHitTest(17), Qt::BottomEdge | Qt::RightEdge);
        QVERIFY(!HostWindow::edgesForHitTest(2));
        QVERIFY(!HostWindow::edgesForHitTest(18));
    }
};

QTEST_MAIN(TestHostWindow)
#include "test_host_window.moc"
