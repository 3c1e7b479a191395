// The placement record: its 44 bytes, where a window opens from it, what is saved, and the record
// kept in the user's registry file.

#include "placement.h"
#include "placement_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace placement;

// Checks the saved window placement from its bytes to its file: records are encoded and compared
// byte by byte, decoded again, refused when malformed, and turned into the rectangle a window
// opens at. In the other direction a window's state becomes a record through recordToSave, and the
// storage test writes such a record and reads it back. All slots share one temporary home folder,
// so the storage tests depend on their order: the first expects no record yet, and the later one
// overwrites the file in the folder the first has left.
class TestPlacement : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    // Qt Test runs this before the other slots, so both variables are set before the store is
    // first used and the tests stay out of the real home folder.
    void initTestCase() {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
    }

    void recordBytesAreLittleEndianInTheirPlaces() {
        Record r;
        r.flags = kRestoreToMaximized;
        r.showCommand = kShowMaximized;
        r.minPosition = QPoint(-1, -1);
        r.maxPosition = QPoint(-32000, 7);
        // The rectangle is stored as edges, not as a size: right is -1910 + 1366 and bottom is 40
        // + 820. QRect::right() gives one less than this exclusive edge.
        r.normal = QRect(QPoint(-1910, 40), QSize(1366, 820));
        const QByteArray bytes = encode(r);
        QCOMPARE(bytes.size(), 44);
        // The length comes first, 44 being 0x2c, then the flags and the show command, each in four
        // bytes with the lowest in front.
        QCOMPARE(bytes.left(12).toHex(), QByteArray("2c000000"
                                                    "02000000"
                                                    "03000000"));
        QCOMPARE(bytes.mid(12, 8).toHex(), QByteArray("ffffffff"
                                                      "ffffffff"));
        // -32000 is 0xffff8300 in two's complement, hence 00 83 ff ff.
        QCOMPARE(bytes.mid(20, 8).toHex(), QByteArray("0083ffff"
                                                      "07000000"));
        // left -1910, top 40, right -544 (exclusive), bottom 860
        QCOMPARE(bytes.mid(28).toHex(), QByteArray("8af8ffff"
                                                   "28000000"
                                                   "e0fdffff"
                                                   "5c030000"));

        const std::optional<Record> back = decode(bytes);
        QVERIFY(back);
        QCOMPARE(back->flags, r.flags);
        QCOMPARE(back->showCommand, r.showCommand);
        QCOMPARE(back->maxPosition, r.maxPosition);
        QCOMPARE(back->normal, r.normal);
    }

    void unusableBytesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = encode(Record{kRecordSize, 0, kShowNormal, {}, {}, QRect(10, 10, 800, 600)});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("43 bytes") << good.left(43);
        QTest::newRow("45 bytes") << good + '\0';
        QByteArray wrongLength = good;
        // The array still has 44 bytes, so only the length field inside it can cause the refusal.
        wrongLength[0] = 40;
        QTest::newRow("length field not 44") << wrongLength;
    }
    void unusableBytesAreRefused() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!decode(bytes));
    }

    void whereTheWindowOpens_data() {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("maximized");
        const QRect workArea(0, 0, 1920, 1040);
        // (1920 - 1366) / 2 = 277 and (1040 - 820) / 2 = 110. The work area counts here; the full
        // screen height of 1080 would give 130.
        const QRect centred(277, 110, 1366, 820);
        auto rec = [](QRect normal, std::int32_t show) { return encode(Record{kRecordSize, 0, show, {}, {}, normal}); };
        QTest::newRow("nothing saved: centred 1366x820") << QByteArray() << centred << false;
        QTest::newRow("saved on the screen")
            << rec(QRect(100, 50, 900, 700), kShowNormal) << QRect(100, 50, 900, 700) << false;
        QTest::newRow("saved maximised: shown maximised later")
            << rec(QRect(100, 50, 900, 700), kShowMaximized) << QRect(100, 50, 900, 700) << true;
        // The screen shows only x 1800 to 1920 and y 900 to 1080 of it, which is enough to keep
        // the saved place unchanged.
        QTest::newRow("partly off the screen still touches it")
            << rec(QRect(1800, 900, 900, 700), kShowNormal) << QRect(1800, 900, 900, 700) << false;
        // It spans x -1900 to -1000, wholly left of the only screen. The maximised state is
        // dropped along with the rectangle.
        QTest::newRow("on a screen no longer connected")
            << rec(QRect(-1900, 0, 900, 700), kShowMaximized) << centred << false;
        // A QRect made from two corners counts both, so the width is 100 - 500 + 1 = -399.
        QTest::newRow("inverted rectangle")
            << rec(QRect(QPoint(500, 500), QPoint(100, 100)), kShowNormal) << centred << false;
    }
    void whereTheWindowOpens() {
        QFETCH(QByteArray, saved);
        QFETCH(QRect, expected);
        QFETCH(bool, maximized);
        const QList<QRect> screens{QRect(0, 0, 1920, 1080)};
        const Restore r = restoredPlacement(decode(saved), screens, QRect(0, 0, 1920, 1040));
        QCOMPARE(r.normal, expected);
        QCOMPARE(r.maximized, maximized);
    }

    void defaultPlacementFitsASmallWorkArea() {
        QCOMPARE(defaultPlacement(QRect(0, 0, 1280, 720)), QRect(0, 0, 1280, 720));
        // Each side is limited on its own: the width shrinks to 1280, while 820 fits and leaves
        // (1000 - 820) / 2 = 90 above.
        QCOMPARE(defaultPlacement(QRect(0, 0, 1280, 1000)), QRect(0, 90, 1280, 820));
        // A work area that does not start at the origin (a panel on the left or top); odd halves truncate.
        QCOMPARE(defaultPlacement(QRect(64, 27, 1857, 1053)), QRect(64 + 245, 27 + 116, 1366, 820));
    }

    void savedStateFollowsTheMinimisedRule_data() {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<int>("show");
        QTest::newRow("normal") << false << false << int(kShowNormal);
        QTest::newRow("maximised") << true << false << int(kShowMaximized);
        QTest::newRow("minimised from normal: restores normal") << false << true << int(kShowNormal);
        QTest::newRow("minimised from maximised: restores maximised") << true << true << int(kShowMaximized);
    }
    // Minimised is never expected as a show command; the maximised flag alone decides it, and the
    // normal rectangle is kept in each case.
    void savedStateFollowsTheMinimisedRule() {
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        QFETCH(int, show);
        const Record r = recordToSave({QRect(5, 6, 700, 500), maximized, minimized});
        QCOMPARE(int(r.showCommand), show);
        QCOMPARE(r.normal, QRect(5, 6, 700, 500));
        QCOMPARE(r.length, std::uint32_t(kRecordSize));
    }

    void storedRecordSurvivesInTheRegistryFile() {
        // Holds only while nothing has been stored, so a slot that stores a record must come after
        // this one.
        QVERIFY(!loadSaved());
        store(recordToSave({QRect(40, 30, 1000, 700), true, false}));
        const QString file = home_.path() + "/config/Tarnwick/registry.ini";
        QVERIFY(QFile::exists(file));
        const std::optional<Record> back = loadSaved();
        QVERIFY(back);
        QCOMPARE(back->normal, QRect(40, 30, 1000, 700));
        QCOMPARE(back->showCommand, kShowMaximized);
    }

    void damagedRegistryFileGivesNoRecord_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not hex") << QByteArray("[Tarnwick]\nPlacement=hello\n");
        // Valid hex with the right length field, but only 4 of the 44 bytes.
        QTest::newRow("short") << QByteArray("[Tarnwick]\nPlacement=2c000000\n");
        QTest::newRow("garbage file") << QByteArray("\x01\x02\xff[[[=\n");
    }
    void damagedRegistryFileGivesNoRecord() {
        QFETCH(QByteArray, content);
        QFile file(home_.path() + "/config/Tarnwick/registry.ini");
        // QFile creates no folders, so this relies on the one made by the store call in the slot
        // before. Truncating clears what the previous row wrote.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QVERIFY(!loadSaved());
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "test_placement.moc"
