// The host's window channel against every method the app may call, with a recording window in
// place of the real one (the real window's effects are tested in test_host_window).

#include "window_channel.h"
#include "window_ops.h"

#include "engine/method_channel.h"

#include <QTest>

using namespace engine;

namespace {

// Drives the host's window channel from the app's end and checks both what the window was told to
// do and what came back. A call goes from the app's MethodChannel through the MessageHub to the
// WindowChannel, which acts on a WindowOps; the one here writes each action as a line of text, so
// one comparison covers the action and its arguments. Replies arrive through the event loop, so
// the tests wait for them. Notices about the maximised state travel the opposite way, from the
// host to a handler set on the app's channel.
class RecordingWindow final : public WindowOps {
public:
    QStringList calls;
    bool maximized = false;

    void startDrag() override { calls << "startDrag"; }
    void startResize(int edge) override { calls << QStringLiteral("startResize %1").arg(edge); }
    void minimize() override { calls << "minimize"; }
    // Flips the state first and returns the new one, which is the value the channel is expected to
    // reply with.
    bool toggleMaximize() override {
        maximized = !maximized;
        calls << "toggleMaximize";
        return maximized;
    }
    // A query leaves no entry in the list, which is why the isMaximized row expects an empty
    // action.
    bool isMaximized() const override { return maximized; }
    void hideToTray(bool hint, const QString& title, const QString& body) override {
        // The flag is written as 0 or 1. Title and body go in through one arg call, so a percent
        // sign followed by a digit in the title is not taken for a placeholder.
        calls << QStringLiteral("hideToTray %1 [%2] [%3]").arg(hint).arg(title, body);
    }
    void quitCompletely() override { calls << "quit"; }
    void setTrayTexts(const QString& open, const QString& quit, const QString& tip) override {
        calls << QStringLiteral("setTrayTexts [%1] [%2] [%3]").arg(open, quit, tip);
    }
    void setAutoStart(bool on) override { calls << QStringLiteral("setAutoStart %1").arg(on); }
};

// Both ends of one hub in a single process. The order of the members matters: the hub and the
// window are built before the channels that use them, and destroyed after them.
struct Fixture {
    MessageHub hub;
    RecordingWindow window;
    WindowChannel host{hub.hostSide(), window};
    // Both ends must use the same channel name for a call to find its handler, so it is taken from
    // WindowChannel and not written out again.
    MethodChannel app{hub.appSide(), WindowChannel::kName};

    // Turns the asynchronous call into a plain one by running the event loop until the reply
    // callback has filled the optional, for at most 2 seconds.
    MethodReply call(const std::string& method, EncodableValue args = {}) {
        std::optional<MethodReply> reply;
        app.invokeMethod(method, std::move(args), [&](const MethodReply& r) { reply = r; });
        // A missing reply becomes an error of its own, so the comparison shows "error no_reply"
        // and an empty optional is never dereferenced.
        if (!QTest::qWaitFor([&] { return reply.has_value(); }, 2000))
            return MethodReply::error("no_reply");
        return *reply;
    }
};

// Table rows carry values in their encoded form (Qt's test tables need comparable types).
QByteArray encoded(const EncodableValue& v) {
    const Bytes bytes = codec::encodeValue(v);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

EncodableValue decoded(const QByteArray& bytes) {
    return codec::decodeValue(Bytes(bytes.begin(), bytes.end()));
}

// Only null and booleans are told apart, since no row expects another value; anything else reads
// "other" and fails the comparison.
QString describe(const EncodableValue& v) {
    if (v.isNull())
        return "null";
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    return "other";
}

QString describe(const MethodReply& r) {
    switch (r.kind) {
    case MethodReply::Kind::Success:
        return "success " + describe(r.value);
    case MethodReply::Kind::NotImplemented:
        return "not implemented";
    // The error code becomes part of the text, so a failed row shows which error came back.
    default:
        return "error " + QString::fromStdString(r.errorCode);
    }
}

} // namespace

class TestWindowChannel : public QObject {
    Q_OBJECT
private slots:
    void everyMethodRunsItsActionAndReplies_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("reply");

        // An encoded null, standing for a call without arguments.
        const QByteArray none = encoded({});
        QTest::newRow("startDrag") << "startDrag" << none << "startDrag"
                                   << "success null";
        QTest::newRow("startResize top-left")
            << "startResize" << encoded(EncodableMap{{"edge", 13}}) << "startResize 13"
            << "success null";
        // A missing edge does not fail the call: 17 is used instead.
        QTest::newRow("startResize without edge") << "startResize" << none << "startResize 17"
                                                  << "success null";
        // Text is not converted to a number, so "13" counts as no edge and again gives 17.
        QTest::newRow("startResize edge as text")
            << "startResize" << encoded(EncodableMap{{"edge", "13"}}) << "startResize 17"
            << "success null";
        QTest::newRow("minimize") << "minimize" << none << "minimize"
                                  << "success null";
        QTest::newRow("toggleMaximize") << "toggleMaximize" << none << "toggleMaximize"
                                        << "success true";
        QTest::newRow("isMaximized") << "isMaximized" << none << ""
                                     << "success false";
        QTest::newRow("hideToTray silent")
            << "hideToTray" << encoded(EncodableMap{{"hint", false}}) << "hideToTray 0 [] []"
            << "success null";
        QTest::newRow("hideToTray with balloon")
            << "hideToTray" << encoded(EncodableMap{{"hint", true}, {"title", "Still running"}, {"body", "Click it"}})
            << "hideToTray 1 [Still running] [Click it]"
            << "success null";
        // Values of the wrong type count as missing: the integer 1 is not taken as true, and the
        // integer 5 gives an empty title.
        QTest::newRow("hideToTray hint not a boolean")
            << "hideToTray" << encoded(EncodableMap{{"hint", std::int32_t(1)}, {"title", std::int32_t(5)}})
            << "hideToTray 0 [] []"
            << "success null";
        QTest::newRow("setTrayTexts Arabic")
            << "setTrayTexts"
            << encoded(EncodableMap{{"open", "فتح المفكرة"}, {"quit", "إغلاق البرنامج نهائياً"}, {"tip", "Velmora AI"}})
            << "setTrayTexts [فتح المفكرة] [إغلاق البرنامج نهائياً] [Velmora AI]"
            << "success null";
        // Each key is read on its own, so the bad "open" and the absent "quit" become empty while
        // "tip" still gets through.
        QTest::newRow("setTrayTexts missing and wrong keys")
            << "setTrayTexts" << encoded(EncodableMap{{"open", true}, {"tip", "T"}}) << "setTrayTexts [] [] [T]"
            << "success null";
        // With no map to look in, all three texts are empty and the call still succeeds.
        QTest::newRow("setTrayTexts argument not a map") << "setTrayTexts" << encoded("open") << "setTrayTexts [] [] []"
                                                         << "success null";
        QTest::newRow("setAutoStart on") << "setAutoStart" << encoded(EncodableMap{{"on", true}}) << "setAutoStart 1"
                                         << "success null";
        QTest::newRow("setAutoStart off") << "setAutoStart" << encoded(EncodableMap{{"on", false}}) << "setAutoStart 0"
                                          << "success null";
        QTest::newRow("setAutoStart missing counts as off") << "setAutoStart" << none << "setAutoStart 0"
                                                            << "success null";
        QTest::newRow("unknown method") << "maximize" << none << ""
                                        << "not implemented";
        QTest::newRow("names are case-sensitive") << "Minimize" << none << ""
                                                  << "not implemented";
    }
    void everyMethodRunsItsActionAndReplies() {
        QFETCH(QString, method);
        QFETCH(QByteArray, args);
        QFETCH(QString, action);
        QFETCH(QString, reply);
        // A new fixture for each row, so the window starts out not maximised: that is why
        // toggleMaximize replies true and isMaximized false.
        Fixture f;
        QCOMPARE(describe(f.call(method.toStdString(), decoded(args))), reply);
        // The whole list is compared, so an action run twice or an extra one fails too. An empty
        // action means the window must not have been touched.
        QCOMPARE(f.window.calls, action.isEmpty() ? QStringList() : QStringList{action});
    }

    void toggleMaximizeRepliesTheStateAfterwards() {
        Fixture f;
        // Set directly, without a call, so that the first toggle goes from maximised to normal,
        // the direction the table does not cover.
        f.window.maximized = true;
        QCOMPARE(describe(f.call("toggleMaximize")), QString("success false"));
        QCOMPARE(describe(f.call("isMaximized")), QString("success false"));
        QCOMPARE(describe(f.call("toggleMaximize")), QString("success true"));
        QCOMPARE(describe(f.call("isMaximized")), QString("success true"));
    }

    void quitRepliesBeforeItQuits() {
        Fixture f;
        // Starts as true so that the last check fails if the callback never runs; only a reply
        // that comes before the quit can set it to false.
        bool quitSeenWhenReplied = true;
        bool replied = false;
        f.app.invokeMethod("quit", {}, [&](const MethodReply& r) {
            replied = r.kind == MethodReply::Kind::Success;
            quitSeenWhenReplied = f.window.calls.contains("quit");
        });
        // Waits for the later of the two events. By then the reply must already have come, so it
        // is checked without waiting.
        QTRY_VERIFY(f.window.calls.contains("quit"));
        QVERIFY(replied);
        QVERIFY(!quitSeenWhenReplied);
    }

    void maximizedIsSentToTheApp() {
        Fixture f;
        std::vector<EncodableValue> seen;
        // The handler collects only "maximized" but answers success to each call, so the host's
        // side gets a reply.
        f.app.setMethodCallHandler([&](const MethodCall& call, MethodResult& result) {
            if (call.method == "maximized")
                seen.push_back(call.arguments);
            result.success();
        });
        f.host.sendMaximized(true);
        f.host.sendMaximized(false);
        // Waits for both notices; the checks below then prove that they arrive in the order they
        // were sent.
        QTRY_COMPARE(seen.size(), std::size_t(2));
        QVERIFY(seen[0] == EncodableValue(true));
        QVERIFY(seen[1] == EncodableValue(false));
    }

    void noCallReachesAGoneChannel() {
        MessageHub hub;
        RecordingWindow window;
        // Held by pointer so that the channel can be destroyed while the hub and the window live
        // on.
        auto host = std::make_unique<WindowChannel>(hub.hostSide(), window);
        MethodChannel app(hub.appSide(), WindowChannel::kName);
        std::optional<MethodReply> reply;
        app.invokeMethod("minimize", {}, [&](const MethodReply& r) { reply = r; });
        // The call has been sent but the event loop has not run since, so the channel goes while
        // the call is still under way. The app must still get an answer, and the window must see
        // nothing.
        host.reset();
        QTRY_VERIFY(reply.has_value());
        QCOMPARE(describe(*reply), QString("not implemented"));
        QVERIFY(window.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWindowChannel)
#include "test_window_channel.moc"
