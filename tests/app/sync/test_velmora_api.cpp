/*
 * Checks HttpVelmoraApi from both ends: how an answer becomes a JSON object or an exception, what
 * a request looks like on the wire, and which server certificates are accepted. The decoding tests
 * call decodeResponse directly, without a network. Most of the others start a RecordingServer on
 * loopback, set its respond function, make a call through run() and compare the outcome with the
 * bytes the server recorded. Certificates are made once in initTestCase() and shared by the tests.
 * Connection trouble, a late answer and a refused certificate are all expected as
 * OfflineException.
 */
#include "run_task.h"
#include "tls_stub.h"

#include "sync/auth_error_text.h"
#include "sync/velmora_api.h"

#include <QTcpServer>
#include <QTest>

using namespace synctest;

Q_DECLARE_METATYPE(std::string)

class TestVelmoraApi : public QObject {
    Q_OBJECT

    testsupport::TestCa ca_; // a CA and a server certificate it signed for 127.0.0.1
    KeyPair pinned_;         // what the app pins in most cases: the server's own self-signed certificate
    KeyPair stranger_;       // another self-signed certificate for 127.0.0.1
    KeyPair elsewhere_;      // self-signed for 127.0.0.2

    HttpVelmoraApi api(const RecordingServer& server, const QByteArray& pin, ApiLimits limits = {}) {
        return HttpVelmoraApi(server.url(), pin, limits);
    }

private slots:
    void initTestCase() {
        // make() returns an error text, empty on success. It comes first because selfSigned() runs
        // its command through the same authority object and keeps its files in that object's
        // folder.
        QCOMPARE(ca_.make(), QString());
        pinned_ = selfSigned(ca_, "pinned", "127.0.0.1");
        stranger_ = selfSigned(ca_, "stranger", "127.0.0.1");
        elsewhere_ = selfSigned(ca_, "elsewhere", "127.0.0.2");
        // selfSigned() returns an empty pair when the command fails, so a failure there shows up
        // here and not as a puzzling handshake error later.
        QVERIFY(!pinned_.cert.isNull() && !stranger_.cert.isNull() && !elsewhere_.cert.isNull());
    }

    // ---- decoding, whatever the transport ----
    void decoding_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");  // the map, or the error code for status >= 400
        QTest::addColumn<QString>("failure"); // "", "api", "format", "json"
        // Success always yields an object: an empty body, a list and a bare number all become {},
        // so callers can look up keys without checking the type first.
        QTest::newRow("empty body") << 200 << QByteArray() << "{}"
                                    << "";
        QTest::newRow("list") << 200 << QByteArray("[1,2]") << "{}"
                              << "";
        QTest::newRow("number") << 201 << QByteArray("5") << "{}"
                                << "";
        QTest::newRow("object") << 200 << QByteArray(R"({"a":1})") << R"({"a":1})"
                                << "";
        QTest::newRow("error code") << 409 << QByteArray(R"({"error":"wrong_code","left":2})") << "wrong_code"
                                    << "api";
        // An error answer without a usable code gets "server_error", whether the key is absent,
        // the body is empty or the body is a list.
        QTest::newRow("no error key") << 500 << QByteArray(R"({"x":1})") << "server_error"
                                      << "api";
        QTest::newRow("empty error body") << 502 << QByteArray() << "server_error"
                                          << "api";
        QTest::newRow("error body a list") << 400 << QByteArray("[]") << "server_error"
                                           << "api";
        // The boundary lies at 400: 399 still returns its body as a result.
        QTest::newRow("399 is success") << 399 << QByteArray(R"({"a":2})") << R"({"a":2})"
                                        << "";
        // The byte \xff cannot occur in UTF-8. The body is checked before the status, so this ends
        // as a format error and not as an ApiException with 500.
        QTest::newRow("bad utf-8 before status") << 500 << QByteArray("{\"a\":\"\xff\"}") << ""
                                                 << "format";
        QTest::newRow("bad json on success") << 200 << QByteArray("{nope") << ""
                                             << "json";
        // Parsing also comes before the status, so an HTML page sent with 401 surfaces as a JSON
        // error.
        QTest::newRow("bad json on failure") << 401 << QByteArray("<html>") << ""
                                             << "json";
    }
    void decoding() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(QString, failure);
        try {
            const Json map = decodeResponse(status, body);
            // Reached only when nothing was thrown, so a row that expects a failure fails here.
            QCOMPARE(failure, QString());
            QCOMPARE(QString::fromStdString(map.dump()), result);
        } catch (const ApiException& e) {
            QCOMPARE(failure, QString("api"));
            QCOMPARE(e.status(), status);
            QCOMPARE(QString::fromStdString(e.error()), result);
            // Holds for the rows with an empty body and with a list as well, so code that handles
            // the error can read keys from it.
            QVERIFY(e.body().is_object());
            QCOMPARE(QString(e.what()), QStringLiteral("ApiException(%1, %2)").arg(status).arg(result));
        } catch (const ResponseFormatError&) {
            QCOMPARE(failure, QString("format"));
        } catch (const nlohmann::json::parse_error&) {
            QCOMPARE(failure, QString("json"));
        }
    }

    // ---- the wire ----
    void getCarriesTokenAndQueryWithoutContentType() {
        RecordingServer server;
        server.respond = [](const Request&) { return answer(200, R"({"full":false,"cursor":43})"); };
        QVERIFY(server.listen(pinned_.cert, pinned_.key));
        auto client = api(server, pinned_.pem);
        // nullopt means no body at all, and then no Content-Type is sent either. An empty JSON
        // object is different: it is sent as the two bytes {}.
        const auto out = run(client.call("GET", "/v1/sync?since=42", std::nullopt, QString("tok-1")));
        QVERIFY(!out.error);
        QCOMPARE((*out.value)["cursor"].get<int>(), 43);
        QCOMPARE(server.requests.size(), 1u);
        const QByteArray head = server.requests[0].head;
        QVERIFY2(head.startsWith("GET /v1/sync?since=42 HTTP/1.1\r\n"), head.constData());
        // The recorded head stops before the blank line and lacks the last header's line end, so
        // the search text ends without \r\n in case this header comes last.
        QVERIFY(head.contains("\r\nAuthorization: Bearer tok-1"));
        QVERIFY(!head.toLower().contains("content-type"));
        QVERIFY(server.requests[0].body.isEmpty());
    }

    void postWritesCompactUtf8Json() {
        RecordingServer server;
        server.respond = [](const Request&) { return answer(200, ""); };
        QVERIFY(server.listen(pinned_.cert, pinned_.key));
        auto client = api(server, pinned_.pem);
        auto out = run(client.call("POST", "/v1/logout", Json::object(), QString("t")));
        QVERIFY(!out.error);
        QCOMPARE(out.value->dump(), std::string("{}"));
        QCOMPARE(server.requests[0].body, QByteArray("{}"));
        QVERIFY(server.requests[0].head.contains("\r\nContent-Type: application/json; charset=utf-8"));

        Json body = Json::object();
        body["displayName"] = "أبو ندوان";
        body["n"] = 1.5;
        // Leaving out the token leaves out the whole Authorization header.
        out = run(client.call("POST", "/v1/profile", body));
        QVERIFY(!out.error);
        QCOMPARE(server.requests[1].body, QByteArray::fromStdString(R"({"displayName":"أبو ندوان","n":1.5})"));
        QVERIFY(!server.requests[1].head.contains("Authorization"));
    }

    void failedAnswerBecomesApiException() {
        RecordingServer server;
        server.respond = [](const Request&) { return answer(423, R"({"error":"locked"})"); };
        QVERIFY(server.listen(pinned_.cert, pinned_.key));
        auto client = api(server, pinned_.pem);
        const auto out = run(client.call("POST", "/v1/login", Json::object()));
        // The exception is kept in the outcome instead of being thrown here, so the test can check
        // its type and then hand the same error to authErrorText().
        QVERIFY(out.threw<ApiException>());
        const auto e = out.exception<ApiException>();
        QCOMPARE(e.status(), 423);
        QCOMPARE(e.error(), std::string("locked"));
        QCOMPARE(authErrorText(out.error, true), QString("Too many wrong codes. Try again in 15 minutes."));
    }

    void chunkedAnswer() {
        RecordingServer server;
        server.respond = [](const Request&) {
            // The two chunks hold 4 and 3 bytes, {"a" and :7}, which join to {"a":7}. The split
            // falls inside the object, so neither chunk would parse alone.
            return QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                              "4\r\n{\"a\"\r\n3\r\n:7}\r\n0\r\n\r\n");
        };
        QVERIFY(server.listen(pinned_.cert, pinned_.key));
        auto client = api(server, pinned_.pem);
        const auto out = run(client.call("GET", "/v1/me"));
        QVERIFY(!out.error);
        QCOMPARE(out.value->dump(), std::string(R"({"a":7})"));
    }

    void noHeadersInTimeIsOffline() {
        RecordingServer server;
        server.respond = [](const Request&) { return QByteArray(); }; // accepts, never answers
        QVERIFY(server.listen(pinned_.cert, pinned_.key));
        // The 300 is the wait for response headers in milliseconds, shortened to keep the test
        // quick.
        auto client = api(server, pinned_.pem, ApiLimits{2000, 300});
        QElapsedTimer timer;
        timer.start();
        const auto out = run(client.call("GET", "/v1/me"));
        QVERIFY(out.threw<OfflineException>());
        // Shows that the client really waited for the limit; a connection that failed early would
        // give the same exception sooner.
        QVERIFY(timer.elapsed() >= 300);
        QCOMPARE(server.requests.size(), 1u);
    }

    void slowBodyIsNotLimited() {
        RecordingServer server;
        server.respond = [](const Request&) {
            // Announces 8 bytes but sends 4. The other 4 come from server.later after 700 ms, well
            // past the 300 ms limit, which therefore must stop counting once the headers are in.
            return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\n{\"a\"");
        };
        server.later = ":12}";
        server.laterMs = 700;
        QVERIFY(server.listen(pinned_.cert, pinned_.key));
        auto client = api(server, pinned_.pem, ApiLimits{2000, 300});
        const auto out = run(client.call("GET", "/v1/me"));
        QVERIFY(!out.error);
        QCOMPARE(out.value->dump(), std::string(R"({"a":12})"));
    }

    void unreachableIsOffline() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        HttpVelmoraApi client(QStringLiteral("https://127.0.0.1:%1").arg(port), pinned_.pem);
        QVERIFY(run(client.call("GET", "/v1/me")).threw<OfflineException>());
        // A pin that cannot be read must end in the same exception type, not in an error that
        // callers do not expect.
        HttpVelmoraApi badPin(QStringLiteral("https://127.0.0.1:%1").arg(port), "not a certificate");
        QVERIFY(run(badPin.call("GET", "/v1/me")).threw<OfflineException>());
    }

    // ---- trust: only the pin, and only for the URL's address ----
    void trust_data() {
        QTest::addColumn<QString>("served"); // what the server presents
        QTest::addColumn<QString>("pin");    // what the client pins
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the pinned certificate") << "pinned"
                                                << "pinned" << true;
        QTest::newRow("a leaf signed by the pinned authority") << "ca-leaf"
                                                               << "ca" << true;
        QTest::newRow("another self-signed certificate") << "stranger"
                                                         << "pinned" << false;
        // This leaf names the right address, and its authority is trusted by the process, yet it
        // must be refused because neither is the pin.
        QTest::newRow("a trusted authority's leaf, valid for the address") << "ca-leaf"
                                                                           << "pinned" << false;
        QTest::newRow("the pinned certificate for another address") << "elsewhere"
                                                                    << "elsewhere" << false;
    }
    void trust() {
        QFETCH(QString, served);
        QFETCH(QString, pin);
        QFETCH(bool, accepted);
        // The test authority is trusted by this process's default configuration, as a system root would be.
        ca_.trustInProcess();

        RecordingServer server;
        server.respond = [](const Request&) { return answer(200, R"({"ok":true})"); };
        if (served == "pinned")
            QVERIFY(server.listen(pinned_.cert, pinned_.key));
        else if (served == "stranger")
            QVERIFY(server.listen(stranger_.cert, stranger_.key));
        else if (served == "elsewhere")
            QVERIFY(server.listen(elsewhere_.cert, elsewhere_.key));
        else
            QVERIFY(server.listen(ca_.serverCert, ca_.serverKey));

        // Only the authority is pinned by its own certificate; the server then presents a leaf
        // that the authority signed.
        const QByteArray pinPem = pin == "pinned" ? pinned_.pem : pin == "ca" ? ca_.caCert.toPem() : elsewhere_.pem;
        auto client = api(server, pinPem);
        // Sends both a body and a token, so a client that wrote before checking the certificate
        // would have something to give away.
        const auto out = run(client.call("POST", "/v1/sync", Json::object(), QString("secret-token")));
        if (accepted) {
            QVERIFY(!out.error);
            QCOMPARE(server.requests.size(), 1u);
            return;
        }
        QVERIFY(out.threw<OfflineException>());
        // Counts bytes as they arrive, before a request is complete. The requests list would miss
        // a request that was only partly sent.
        QCOMPARE(server.bytesReceived, 0); // not a byte of the request, nor the token, left the client
    }

    void defaultTrustWouldHaveAcceptedTheAuthority() {
        // The control for the row above: an ordinary client with the process's trust talks to that server.
        ca_.trustInProcess();
        RecordingServer server;
        server.respond = [](const Request&) { return answer(200, "{}"); };
        QVERIFY(server.listen(ca_.serverCert, ca_.serverKey));
        // A plain socket uses the process's default configuration, which now includes the test
        // authority, and no errors are ignored.
        QSslSocket socket;
        socket.connectToHostEncrypted("127.0.0.1", QUrl(server.url()).port());
        // Becomes true only after a handshake that passed verification. The macro keeps the event
        // loop running meanwhile, which the server needs because it lives in the same thread.
        QTRY_VERIFY_WITH_TIMEOUT(socket.isEncrypted(), 5000);
    }
};

QTEST_GUILESS_MAIN(TestVelmoraApi)
#include "test_velmora_api.moc"
