// A picture on large pages is an image like any other: of the size and format asked, every pixel writable and kept,
// its pixels shared by copies and alive until the last copy goes, whatever the size (a single pixel, odd widths, a
// window, nothing at all) and for formats it does not lay out itself.

#include "platform/picture_memory.h"

#include <QTest>

#include <optional>

class PictureMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void isAnImageLikeAnyOther_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("one pixel") << QSize(1, 1) << QImage::Format_RGB32;
        QTest::newRow("odd width") << QSize(333, 7) << QImage::Format_RGB32;
        QTest::newRow("window") << QSize(1366, 820) << QImage::Format_RGB32;
        QTest::newRow("large window, alpha") << QSize(2561, 1441) << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("24-bit") << QSize(101, 53) << QImage::Format_RGB888;
        QTest::newRow("empty") << QSize(0, 0) << QImage::Format_RGB32;
    }
    void isAnImageLikeAnyOther() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        std::optional<QImage> picture = pictureOnLargePages(size, format);
        QCOMPARE(picture->size(), size);
        if (size.isEmpty())
            return;
        QCOMPARE(picture->format(), format);
        QVERIFY(picture->bytesPerLine() >= size.width() * picture->depth() / 8);
        auto colourAt = [](int x, int y) { return qRgb(x % 256, y % 256, (x + y) % 256); };
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture->setPixel(x, y, colourAt(x, y));

        const QImage copy = *picture; // shares the pixels
        picture.reset();              // the copy keeps them alive
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (copy.pixel(x, y) != colourAt(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 not kept").arg(x).arg(y)));
    }
};

QTEST_GUILESS_MAIN(PictureMemoryTest)
#include "test_picture_memory.moc"
