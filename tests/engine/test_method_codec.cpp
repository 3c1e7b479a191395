/*
 * Checks the byte form of values, calls and replies. One test pins exact bytes, two encode and
 * decode again, and the last feeds broken input to the decoder and expects CodecError. The pinned
 * bytes catch a change made to encoder and decoder alike, which a round trip would miss.
 */
#include "engine/method_codec.h"

#include <QTest>

using namespace engine;

class TestMethodCodec : public QObject {
    Q_OBJECT
private slots:
    void pinsExactBytes() {
        EncodableMap map{{"on", true}, {"n", std::int32_t(-2)}, {"t", "é"}};
        const Bytes bytes = codec::encodeValue(map);
        // The keys come out sorted as n, on, t, whatever their order in the source. The -2 is
        // stored in four bytes with the lowest first, FE FF FF FF, and the length of "é" is 2
        // because it counts UTF-8 bytes, not characters.
        const Bytes expected{13, 3, 1, 'n', 3, 0xFE, 0xFF, 0xFF, 0xFF, 2, 'o', 'n', 1, 1, 't', 7, 2, 0xC3, 0xA9};
        QCOMPARE(bytes, expected);
    }

    void roundTrips_data() {
        QTest::addColumn<int>("which");
        // The bound must match the length of the array in roundTrips; a value added there is not
        // tested until this is raised.
        for (int i = 0; i < 6; ++i)
            QTest::newRow(QByteArray::number(i).constData()) << i;
    }
    void roundTrips() {
        QFETCH(int, which);
        const EncodableValue values[] = {
            {},
            false,
            std::int32_t(INT32_MIN),
            std::string("نوت بوك 📓 \xF0\x9F\x98\x80"),
            EncodableMap{{"nested", EncodableMap{{"x", std::int32_t(7)}}}, {"", {}}},
            std::string(300, 'a'), // a length that needs two varint bytes
        };
        const EncodableValue& v = values[which];
        QVERIFY(codec::decodeValue(codec::encodeValue(v)) == v);
    }

    void callsAndRepliesRoundTrip() {
        MethodCall call{"setAutoStart", EncodableMap{{"on", true}}};
        MethodCall back = codec::decodeCall(codec::encodeCall(call));
        QCOMPARE(back.method, call.method);
        QVERIFY(back.arguments == call.arguments);

        MethodReply err = codec::decodeReply(codec::encodeReply(MethodReply::error("e", "msg", std::int32_t(3))));
        QVERIFY(err.kind == MethodReply::Kind::Error);
        QCOMPARE(err.errorCode, std::string("e"));
        QCOMPARE(err.errorMessage, std::string("msg"));
        // An empty message means "not implemented" for a reply, whereas decodeValue rejects empty
        // input.
        QVERIFY(codec::encodeReply(MethodReply::notImplemented()).empty());
        QVERIFY(codec::decodeReply({}).kind == MethodReply::Kind::NotImplemented);
    }

    void rejectsMalformedBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown tag") << QByteArray("\x09", 1);
        QTest::newRow("short int") << QByteArray("\x03\x01\x02", 3);
        // The length says 5 but two bytes follow. The literal is split because "\x05ab" would be
        // read as one long hex escape.
        QTest::newRow("length past end") << QByteArray("\x07\x05"
                                                       "ab",
                                                       4);
        QTest::newRow("trailing bytes") << QByteArray("\x00\x00", 2);
        QTest::newRow("endless varint") << QByteArray(12, '\xFF');
        QByteArray deep;
        // Each round opens a map with one entry and an empty key, so the next round becomes its
        // value. The zero byte added last closes the chain, which leaves depth as the reason to
        // reject it.
        for (int i = 0; i < 100; ++i)
            deep += QByteArray("\x0D\x01\x00", 3);
        deep += '\x00';
        QTest::newRow("too deep") << deep;
    }
    void rejectsMalformedBytes() {
        QFETCH(QByteArray, bytes);
        Bytes b(bytes.begin(), bytes.end());
        QVERIFY_THROWS_EXCEPTION(CodecError, codec::decodeValue(b));
    }
};

QTEST_GUILESS_MAIN(TestMethodCodec)
#include "test_method_codec.moc"
