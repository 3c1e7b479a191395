// The resize grips around every screen: their places and cursors, gone while maximised, a drag asks the
// host for a resize from the grip's edge, and a click goes through to the content beneath.

#include "core/app_context.h"
#include "window/ui/window_resize_edges.h"
#include "window/window_control.h"

#include "engine/method_channel.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace engine;

namespace {

// Finds a grip by the edge number that is also sent to the host; the table below pairs the numbers
// 10 to 17 with their sides. A number without a grip gives null, so callers that test for it fail
// cleanly.
ResizeGrip* gripFor(const WindowResizeEdges& edges, int edge) {
    for (ResizeGrip* grip : edges.grips())
        if (grip->edge() == edge)
            return grip;
    return nullptr;
}

} // namespace

class TestWindowResizeEdges : public QObject {
    Q_OBJECT
private slots:
    // The notifier is shared by all tests here, and noGripsWhileMaximised leaves it at true.
    // Without this reset the next test would start with no grips.
    void init() { WindowControl::maximized().set(false); }

    void gripsLieAlongTheEdgesWithTheirCursors_data() {
        QTest::addColumn<int>("edge");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<int>("cursor");
        // The places follow from the 800 by 600 size set in the test. Side strips are 5 thick and
        // stop 10 short of each corner: the top one is 800 - 2 * 10 = 780 wide, and the bottom one
        // starts at 600 - 5 = 595.
        QTest::newRow("top") << 12 << QRect(10, 0, 780, 5) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << 15 << QRect(10, 595, 780, 5) << int(Qt::SizeVerCursor);
        QTest::newRow("left") << 10 << QRect(0, 10, 5, 580) << int(Qt::SizeHorCursor);
        QTest::newRow("right") << 11 << QRect(795, 10, 5, 580) << int(Qt::SizeHorCursor);
        // Corners are squares of 10, so those on the right start at 800 - 10 = 790 and those at
        // the bottom at 600 - 10 = 590. Opposite corners share a diagonal cursor.
        QTest::newRow("top-left") << 13 << QRect(0, 0, 10, 10) << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right") << 14 << QRect(790, 0, 10, 10) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-left") << 16 << QRect(0, 590, 10, 10) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-right") << 17 << QRect(790, 590, 10, 10) << int(Qt::SizeFDiagCursor);
    }
    void gripsLieAlongTheEdgesWithTheirCursors() {
        QFETCH(int, edge);
        QFETCH(QRect, place);
        QFETCH(int, cursor);
        WindowResizeEdges edges(new QWidget);
        edges.resize(800, 600);
        edges.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edges));
        ResizeGrip* grip = gripFor(edges, edge);
        QVERIFY(grip);
        QCOMPARE(grip->geometry(), place);
        QCOMPARE(int(grip->cursor().shape()), cursor);
        QCOMPARE(edges.child()->geometry(), QRect(0, 0, 800, 600));
        // The corners lie on top of the edges.
        QCOMPARE(edges.grips().size(), 8);
        QVERIFY(edges.grips().indexOf(gripFor(edges, 13)) > edges.grips().indexOf(gripFor(edges, 12)));
        // The point (1, 1) lies in both the corner grip and the content, which fills the whole
        // widget, so this shows that the grip is the one on top.
        QCOMPARE(edges.childAt(1, 1), gripFor(edges, 13));
    }

    void noGripsWhileMaximised() {
        WindowResizeEdges edges(new QWidget);
        edges.resize(400, 300);
        edges.show();
        QVERIFY(edges.gripsShown());
        WindowControl::maximized().set(true);
        // Checked without a wait: a change of the notifier has to reach an existing widget before
        // set() returns.
        QVERIFY(!edges.gripsShown());
        // With the grips gone, the same point belongs to the content, so the outermost pixels of a
        // maximised window stay usable.
        QCOMPARE(edges.childAt(1, 1), edges.child());
        WindowControl::maximized().set(false);
        QVERIFY(edges.gripsShown());
        QCOMPARE(edges.childAt(1, 1), gripFor(edges, 13));

        WindowControl::maximized().set(true); // a screen made while maximised starts without grips
        WindowResizeEdges later(new QWidget);
        QVERIFY(!later.gripsShown());
    }

    void dragAsksForAResizeFromThatEdge() {
        MessageHub hub;
        MethodChannel host(hub.hostSide(), WindowControl::kChannel);
        std::vector<MethodCall> calls;
        host.setMethodCallHandler([&](const MethodCall& call, MethodResult& r) {
            calls.push_back(call);
            r.success();
        });
        AppContext::instance().messenger = &hub.appSide();

        WindowResizeEdges edges(new QWidget);
        edges.resize(400, 300);
        edges.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edges));
        ResizeGrip* corner = gripFor(edges, 13);
        // Positions are relative to the grip. The press at (5, 5) sends nothing by itself; the
        // first move asks for the resize, and the second belongs to the same drag, so one call is
        // expected in all.
        QTest::mousePress(corner, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(corner, QPoint(3, 4));
        QTest::mouseMove(corner, QPoint(1, 2)); // only the first movement counts
        QTest::mouseRelease(corner, Qt::LeftButton, {}, QPoint(1, 2));
        QTRY_COMPARE(calls.size(), std::size_t(1));
        QCOMPARE(calls[0].method, std::string("startResize"));
        QCOMPARE(calls[0].arguments.intAt("edge"), 13);
        // The pointer is global while the hub is local to this test, so it has to be cleared
        // before the hub goes out of scope.
        AppContext::instance().messenger = nullptr;
    }

    void clickOnAGripReachesTheContentBeneath() {
        auto* content = new QWidget;
        auto* button = new QPushButton("x", content);
        // The button covers the top-left 40 by 40 pixels and so lies under the whole corner grip.
        // That grip starts at (0, 0), so the click at (5, 5) in the grip is at (5, 5) in the
        // button too.
        button->setGeometry(0, 0, 40, 40);
        WindowResizeEdges edges(content);
        edges.resize(400, 300);
        edges.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edges));
        QSignalSpy clicks(button, &QPushButton::clicked);
        ResizeGrip* corner = gripFor(edges, 13);
        QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(5, 5));
        // Compared without a wait, so the click must be passed on at once, and exactly once.
        QCOMPARE(clicks.size(), 1);
    }

    void withoutAHostADragDoesNothing() {
        WindowResizeEdges edges(new QWidget);
        edges.resize(400, 300);
        edges.show();
        ResizeGrip* right = gripFor(edges, 11);
        // The right strip is 5 wide, so moving from x = 2 to x = 4 stays inside it and still
        // counts as a drag.
        QTest::mousePress(right, Qt::LeftButton, {}, QPoint(2, 50));
        QTest::mouseMove(right, QPoint(4, 50));
        QTest::mouseRelease(right, Qt::LeftButton, {}, QPoint(4, 50));
        QTest::qWait(20);
        QVERIFY(edges.isVisible());
    }
};

// Real widgets are shown, so this needs the full application object and not the one without a GUI.
QTEST_MAIN(TestWindowResizeEdges)
#include "test_window_resize_edges.moc"
