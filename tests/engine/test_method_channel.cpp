/*
 * Checks calls between the two sides of a MessageHub: a method name and arguments go from a
 * channel on one side to the handler on the other, and one reply comes back. Delivery happens on
 * the event loop after invokeMethod has returned, so the tests start from a counter or placeholder
 * and wait for it to change.
 */
#include "engine/method_channel.h"

#include <QTest>

using namespace engine;

class TestMethodChannel : public QObject {
    Q_OBJECT
private slots:
    void callReachesOtherSideAndRepliesOnce() {
        MessageHub hub;
        MethodChannel host(hub.hostSide(), "notebook/window");
        MethodChannel app(hub.appSide(), "notebook/window");
        int handled = 0;
        host.setMethodCallHandler([&](const MethodCall& call, MethodResult& result) {
            ++handled;
            // The answer is built from the argument, so a true echo proves that data crossed in
            // both directions.
            result.success(EncodableMap{{"echo", call.arguments.boolAt("on")}});
            result.success(std::int32_t(99)); // ignored: one reply per call
        });
        int replies = 0;
        bool echoed = false;
        app.invokeMethod("setAutoStart", EncodableMap{{"on", true}}, [&](const MethodReply& r) {
            ++replies;
            echoed = r.kind == MethodReply::Kind::Success && r.value.boolAt("echo");
        });
        QCOMPARE(handled, 0); // delivered later on the event loop, never inside the call
        QTRY_COMPARE(replies, 1);
        QVERIFY(echoed);
        // The first reply has already arrived; the pause would let a second one show up before the
        // count is checked again.
        QTest::qWait(20);
        QCOMPARE(replies, 1);
    }

    void missingSilentOrFailingHandlerStillReplies_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expectedKind");
        QTest::newRow("no handler") << 0 << int(MethodReply::Kind::NotImplemented);
        QTest::newRow("handler never answers") << 1 << int(MethodReply::Kind::NotImplemented);
        QTest::newRow("handler throws") << 2 << int(MethodReply::Kind::Error);
    }
    void missingSilentOrFailingHandlerStillReplies() {
        QFETCH(int, mode);
        QFETCH(int, expectedKind);
        MessageHub hub;
        MethodChannel host(hub.hostSide(), "notebook/window");
        MethodChannel app(hub.appSide(), "notebook/window");
        // Mode 0 matches neither condition and leaves the host without a handler.
        if (mode == 1)
            host.setMethodCallHandler([](const MethodCall&, MethodResult&) {});
        if (mode == 2)
            host.setMethodCallHandler([](const MethodCall&, MethodResult&) { throw std::runtime_error("boom"); });
        // Stands for no reply yet, so the comparison below keeps waiting until the callback has
        // run.
        int kind = -1;
        app.invokeMethod("quit", {}, [&](const MethodReply& r) { kind = int(r.kind); });
        QTRY_COMPARE(kind, expectedKind);
    }

    void handlersAreKeptPerSide() {
        MessageHub hub;
        // Both ends share one hub and one name, but only the app sets a handler, so the host's
        // call must go to the other side and not back to the host.
        MethodChannel host(hub.hostSide(), "c");
        MethodChannel app(hub.appSide(), "c");
        QString seenByApp;
        app.setMethodCallHandler([&](const MethodCall& call, MethodResult& r) {
            seenByApp = QString::fromStdString(call.method);
            r.success();
        });
        host.invokeMethod("maximizedChanged", EncodableMap{{"maximized", true}});
        QTRY_COMPARE(seenByApp, QStringLiteral("maximizedChanged"));
    }
};

QTEST_GUILESS_MAIN(TestMethodChannel)
#include "test_method_channel.moc"
