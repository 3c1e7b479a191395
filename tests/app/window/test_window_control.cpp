// The app's side of the window channel: calls to a host stand-in on the real messenger, failures read
// as null, the host's "maximized", closing to the tray with the one-time hint, the tray texts once per
// language, the start-up call, and every action without a host.

#include "core/app_context.h"
#include "core/app_storage.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "window/window_bridge.h"
#include "window/window_control.h"

#include "engine/method_channel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace engine;

namespace {

// The host's end: records each call and answers as told (success with a value, error, not implemented).
struct HostStandIn {
    // Must stay above channel, whose initialiser calls hub.hostSide(): members are built in
    // declaration order and destroyed in reverse.
    MessageHub hub;
    MethodChannel channel{hub.hostSide(), WindowControl::kChannel};
    std::vector<MethodCall> calls;
    // The default is success without a value, so a test that only looks at the recorded calls need
    // not set an answer.
    std::function<void(const MethodCall&, MethodResult&)> answer = [](const MethodCall&, MethodResult& r) {
        r.success();
    };

    HostStandIn() {
        // The handler captures this, so the object must stay where it was built. The call is
        // stored before answer runs, so a call that is answered with an error is recorded as well.
        channel.setMethodCallHandler([this](const MethodCall& call, MethodResult& result) {
            calls.push_back(call);
            answer(call, result);
        });
        AppContext::instance().messenger = &hub.appSide();
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the hub still exists.
    ~HostStandIn() { AppContext::instance().messenger = nullptr; }

    QStringList methods() const {
        QStringList names;
        for (const MethodCall& c : calls)
            names << QString::fromStdString(c.method);
        return names;
    }
    // Sends a call from the host to the app and returns the app's reply.
    MethodReply callApp(const std::string& method, EncodableValue args) {
        std::optional<MethodReply> reply;
        // The reply arrives through the event loop, so the wait below has to keep it running. If
        // nothing comes within two seconds the caller gets the error "no_reply", which a check for
        // Success then catches.
        channel.invokeMethod(method, std::move(args), [&](const MethodReply& r) { reply = r; });
        QTest::qWaitFor([&] { return reply.has_value(); }, 2000);
        return reply.value_or(MethodReply::error("no_reply"));
    }
};

// A screen state over a fresh document in a temporary data folder.
struct Screen {
    // Declared before state so that the folder outlives it: state is destroyed first, and only
    // then is the directory removed.
    QTemporaryDir dir;
    std::unique_ptr<TarnwickScreenState> state;
    explicit Screen(bool english = false) {
        // The order matters: the variable has to point to the temporary folder before the storage
        // is reloaded, and both must be done before the state starts up. The variable stays set
        // afterwards, and the next Screen overwrites it with its own folder.
        qputenv("APPDATA", dir.path().toUtf8());
        AppStorage::reload();
        state = std::make_unique<TarnwickScreenState>(english);
        state->initState();
    }
    // A file that cannot be opened gives an empty array, so a contains() check fails plainly
    // instead of reading stale text.
    QByteArray document() const {
        QFile f(dir.path() + "/Tarnwick/notebook_data.json");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Keeps two outcomes apart: an empty optional means the callback did not run within two seconds,
// while an optional holding a null value means it ran and was given null.
std::optional<EncodableValue> replyOf(const std::string& method) {
    std::optional<EncodableValue> reply;
    WindowControl::call(method, {}, [&](const EncodableValue& v) { reply = v; });
    QTest::qWaitFor([&] { return reply.has_value(); }, 2000);
    return reply;
}

} // namespace

class TestWindowControl : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again for each data row. The messenger and
    // the notifier are shared by the whole process, so without the reset one test's host or
    // maximised state would leak into the next.
    void init() {
        AppContext::instance().messenger = nullptr;
        WindowControl::maximized().set(false);
    }

    void everyFailureReadsAsNull_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("no host at all") << 0;
        QTest::newRow("host reports an error") << 1;
        QTest::newRow("host lacks the method") << 2;
    }
    void everyFailureReadsAsNull() {
        QFETCH(int, mode);
        std::unique_ptr<HostStandIn> host;
        if (mode > 0) {
            host = std::make_unique<HostStandIn>();
            host->answer = [mode](const MethodCall&, MethodResult& r) {
                if (mode == 1)
                    r.error("failed");
                else
                    r.notImplemented();
            };
        }
        const auto reply = replyOf("isMaximized");
        // The callback has to run even when there is no host to answer, so that a caller waiting
        // for it is not left hanging.
        QVERIFY(reply.has_value());
        QVERIFY(reply->isNull());
    }

    void toggleMaximizeTakesTheHostsAnswer() {
        HostStandIn host;
        host.answer = [](const MethodCall&, MethodResult& r) { r.success(true); };
        // Created after init() has set the notifier to false, so it counts only the changes made
        // by this test.
        QSignalSpy changes(&WindowControl::maximized(), &MaximizedNotifier::changed);
        WindowControl::toggleMaximize();
        QTRY_VERIFY(WindowControl::maximized().value());
        QCOMPARE(host.methods(), QStringList{"toggleMaximize"});
        // No wanted state is sent along: the host decides, and its boolean answer becomes the new
        // value.
        QVERIFY(host.calls[0].arguments.isNull());

        // A reply that is not a boolean (here: an error) leaves the state alone.
        host.answer = [](const MethodCall&, MethodResult& r) { r.error("x"); };
        WindowControl::toggleMaximize();
        // This only shows that the call has reached the host. The reply still has to travel back,
        // so the extra 20 ms gives it time to do harm before the state is checked.
        QTRY_COMPARE(host.calls.size(), std::size_t(2));
        QTest::qWait(20);
        QVERIFY(WindowControl::maximized().value());
        // The one change is false to true from the first toggle; the error reply must not emit
        // another.
        QCOMPARE(changes.size(), 1);
    }

    void dragAndMinimiseSendBareCalls() {
        HostStandIn host;
        WindowControl::startDrag();
        WindowControl::minimize();
        // Calls are delivered later on the event loop, in the order they were sent, so the list is
        // polled rather than compared at once.
        QTRY_COMPARE(host.methods(), (QStringList{"startDrag", "minimize"}));
        QVERIFY(host.calls[0].arguments.isNull() && host.calls[1].arguments.isNull());
    }

    void hostsMaximizedCallSetsTheNotifier_data() {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<bool>("expected");
        // The argument passes through the data table as encoded bytes, a column type Qt Test
        // already handles, and the test decodes it again before sending it.
        auto enc = [](const EncodableValue& v) {
            const Bytes b = codec::encodeValue(v);
            return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        };
        QTest::newRow("true") << enc(true) << true;
        QTest::newRow("false") << enc(false) << false;
        QTest::newRow("an integer counts as false") << enc(std::int32_t(1)) << false;
        QTest::newRow("text counts as false") << enc("true") << false;
        QTest::newRow("null counts as false") << enc({}) << false;
    }
    void hostsMaximizedCallSetsTheNotifier() {
        QFETCH(QByteArray, argument);
        QFETCH(bool, expected);
        HostStandIn host;
        WindowControl::init();
        WindowControl::init(); // a second init changes nothing
        // Starting from the opposite value proves that the call did the work. In the null row, for
        // example, the notifier starts at true and the call has to bring it down to false.
        WindowControl::maximized().set(!expected);
        const MethodReply reply =
            host.callApp("maximized", codec::decodeValue(Bytes(argument.begin(), argument.end())));
        // A timeout in callApp would show up here as an error, so a missing handler reply cannot
        // pass for a null answer.
        QCOMPARE(int(reply.kind), int(MethodReply::Kind::Success));
        QVERIFY(reply.value.isNull());
        QCOMPARE(WindowControl::maximized().value(), expected);
        // Any other call is answered with null too.
        QVERIFY(host.callApp("somethingElse", {}).value.isNull());
    }

    void closeToTrayAsksForTheHintOnlyTheFirstTime() {
        HostStandIn host;
        Screen screen(true);
        window_bridge::closeToTray(*screen.state);
        QTRY_COMPARE(host.calls.size(), std::size_t(1));
        const EncodableValue& first = host.calls[0].arguments;
        QCOMPARE(host.calls[0].method, std::string("hideToTray"));
        QVERIFY(first.boolAt("hint"));
        QCOMPARE(first.textAt("title"), std::string("The notebook is still running"));
        QCOMPARE(first.textAt("body"),
                 std::string("Click it to open again. To quit: right-click it → Quit completely"));
        // The flag is set in memory as soon as the window is closed to the tray; the check on the
        // file below needs the save to finish first.
        QVERIFY(screen.state->data().trayHintShown);
        AppStorage::waitForSaves(); // saves run on their own thread
        // The match includes the space after the colon, so it depends on how the document is
        // formatted as well as on its content.
        QVERIFY(screen.document().contains("\"trayHintShown\": true"));

        window_bridge::closeToTray(*screen.state);
        QTRY_COMPARE(host.calls.size(), std::size_t(2));
        // A missing key would make boolAt return its fallback of true, so only a false that was
        // really sent passes.
        QVERIFY(host.calls[1].arguments.find("hint") && !host.calls[1].arguments.boolAt("hint", true));
    }

    void closeToTrayInArabic() {
        HostStandIn host;
        Screen screen(false);
        window_bridge::closeToTray(*screen.state);
        QTRY_COMPARE(host.calls.size(), std::size_t(1));
        QCOMPARE(host.calls[0].arguments.textAt("title"), std::string("المفكرة ما زالت تعمل بجانب الساعة"));
        QCOMPARE(host.calls[0].arguments.textAt("body"),
                 std::string("انقر على أيقونتها لفتحها. للإغلاق النهائي: انقر بالزر الأيمن ← إغلاق البرنامج نهائياً"));
    }

    // Four sync calls should give two messages: the first in Arabic, the starting language here,
    // and the third in English after the toggle. The second and fourth repeat a language and send
    // nothing.
    void trayTextsAreSentOncePerLanguage() {
        HostStandIn host;
        Screen screen(false);
        window_bridge::syncTrayTexts(*screen.state);
        window_bridge::syncTrayTexts(*screen.state); // same language: nothing more
        screen.state->toggleLanguage();
        window_bridge::syncTrayTexts(*screen.state);
        window_bridge::syncTrayTexts(*screen.state);
        QTRY_COMPARE(host.calls.size(), std::size_t(2));
        // QTRY_COMPARE stops as soon as the size is 2, so a surplus message could still be under
        // way. The pause lets it arrive before the size is compared again.
        QTest::qWait(20);
        QCOMPARE(host.calls.size(), std::size_t(2));
        const EncodableValue& arabic = host.calls[0].arguments;
        QCOMPARE(arabic.textAt("open"), std::string("فتح المفكرة"));
        QCOMPARE(arabic.textAt("quit"), std::string("إغلاق البرنامج نهائياً"));
        QCOMPARE(arabic.textAt("tip"), std::string("Velmora AI"));
        const EncodableValue& english = host.calls[1].arguments;
        QCOMPARE(english.textAt("open"), std::string("Open the notebook"));
        QCOMPARE(english.textAt("quit"), std::string("Quit completely"));
        QCOMPARE(english.textAt("tip"), std::string("Velmora AI"));
    }

    void screenStartSendsTheAutostartChoice() {
        HostStandIn host;
        Screen screen;
        window_bridge::screenStarted(*screen.state);
        // Changed directly in the data between two starts: the choice must be read afresh and sent
        // on each call, not only the first.
        screen.state->data().autoStart = false;
        window_bridge::screenStarted(*screen.state);
        window_bridge::quit();
        QTRY_COMPARE(host.methods(), (QStringList{"setAutoStart", "setAutoStart", "quit"}));
        QVERIFY(host.calls[0].arguments.boolAt("on"));
        QVERIFY(host.calls[1].arguments.find("on") && !host.calls[1].arguments.boolAt("on", true));
        // The host can now reach the app's handler.
        QCOMPARE(int(host.callApp("maximized", true).kind), int(MethodReply::Kind::Success));
        QVERIFY(WindowControl::maximized().value());
    }

    void withoutAHostEveryActionIsANoOp() {
        Screen screen;
        WindowControl::init();
        WindowControl::startDrag();
        WindowControl::minimize();
        WindowControl::toggleMaximize();
        window_bridge::screenStarted(*screen.state);
        window_bridge::syncTrayTexts(*screen.state);
        window_bridge::closeToTray(*screen.state);
        window_bridge::quit();
        // Gives anything the actions may have queued a chance to run before the state is checked.
        QTest::qWait(20);
        QVERIFY(!WindowControl::maximized().value());
        // The hint still counts as shown: the next close would not ask for it.
        QVERIFY(screen.state->data().trayHintShown);
    }
};

// No widgets are used, so a core application is enough; it still supplies the event loop that the
// messages need.
QTEST_GUILESS_MAIN(TestWindowControl)
#include "test_window_control.moc"
