// The first frame's picture, drawn before the window is shown, is the frame the shown window paints: a widget with
// a graphics effect in its place (not at twice its offset), a scroll bar that a list needs once it has its height,
// a list scrolled where it opens once laid out, a window that grows as it is laid out; effects are on again
// afterwards.

#include "first_frame_picture.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

QWidget* block(const QColor& colour, int height) {
    auto* widget = new QWidget;
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setFixedHeight(height);
    return widget;
}

// A window laid out as the notebook is: a page with an (idle) effect away from the window's corner, and a list in
// a scroll area that opens further down once its scroll bar has a range.
struct Window {
    QWidget window;
    QWidget* page = new QWidget;
    QGraphicsOpacityEffect* effect = new QGraphicsOpacityEffect;
    QScrollArea* scroll = new QScrollArea;

    Window() {
        window.resize(420, 320);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(37, 29, 23, 11);
        outer->addWidget(page);
        auto* inner = new QVBoxLayout(page);
        inner->setContentsMargins(11, 13, 0, 0);
        inner->addWidget(block(QColor(200, 40, 40), 40));
        auto* rows = new QWidget;
        auto* rowsLayout = new QVBoxLayout(rows);
        for (int i = 0; i < 30; ++i)
            rowsLayout->addWidget(new QLabel(QStringLiteral("row %1").arg(i)));
        scroll->setWidget(rows);
        scroll->setWidgetResizable(true);
        inner->addWidget(scroll, 1);
        effect->setOpacity(1.0); // draws its widget unchanged, as the idle page turn does
        page->setGraphicsEffect(effect);
        // Where the list opens is settled once its range is known, after the laying out that sets it.
        QObject::connect(
            scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll,
            [this](int, int maximum) {
                if (maximum > 0 && scroll->verticalScrollBar()->value() == 0)
                    scroll->verticalScrollBar()->setValue(maximum / 2);
            },
            Qt::QueuedConnection);
    }
};

} // namespace

class FirstFramePictureTest : public QObject {
    Q_OBJECT
private slots:
    void isTheFrameTheShownWindowPaints() {
        Window w;
        const QImage picture = firstFramePicture(w.window).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!w.window.isVisible());
        QVERIFY(w.effect->isEnabled());

        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QCoreApplication::processEvents();
        const QImage painted =
            w.window.screen()->grabWindow(w.window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), painted.size());
        QVERIFY(w.scroll->verticalScrollBar()->isVisible());
        QCOMPARE(picture.pixel(60, 50), qRgb(200, 40, 40)); // the page's top block, where the window shows it
        QVERIFY(picture == painted);
    }

    // A window smaller than its content needs grows as it is laid out: the picture is of the grown window, whole.
    void windowThatGrowsWhenLaidOutIsPicturedAtItsNewSize() {
        Window w;
        w.window.resize(120, 90);
        w.page->setMinimumSize(300, 260);
        const QImage picture = firstFramePicture(w.window).convertToFormat(QImage::Format_RGB32);
        QVERIFY(w.window.width() > 120 && w.window.height() > 90);
        QCOMPARE(picture.size(), (QSizeF(w.window.size()) * w.window.devicePixelRatioF()).toSize());

        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QCoreApplication::processEvents();
        const QImage painted =
            w.window.screen()->grabWindow(w.window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(picture == painted);
    }
};

QTEST_MAIN(FirstFramePictureTest)
#include "test_first_frame_picture.moc"
