// Texts that are one colour glyph, drawn ahead on another thread: the same pixels as the glyph drawn in place,
// wherever the drawn-ahead picture cannot stand for it the text is drawn in place.
#include "core/records.h"
#include "core/ui/colour_texts_ahead.h"
#include "core/ui/paper_theme.h"
#include "core/ui/static_texts.h"
#include "planner/tasks.h"
#include "planner/ui/tasks_list_view.h"
#include "shell/ui/app_root.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <thread>

namespace {

// One text in a box on a plain ground, drawn through StaticTexts as the painted lists draw theirs.
class TextView : public QWidget {
public:
    QString text;
    QFont font;
    QRectF box;
    Qt::Alignment align = Qt::AlignHCenter;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool elide = false;
    QColor ground = Qt::white;
    QColor pen = Qt::black;
    QPainter::RenderHints hints = QPainter::Antialiasing | QPainter::TextAntialiasing;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ground);
        p.setRenderHints(hints);
        p.setPen(pen);
        StaticTexts().draw(p, box, text, font, align, direction, elide);
    }
};

// The widget rendered as the first frame is: QWidget::render into an image of the given pixel ratio, the widget
// standing at an offset in it, optionally only a part of it (a clip through the glyph).
QImage rendered(QWidget& widget, qreal ratio, const QRegion& part = QRegion()) {
    QImage image((widget.size() + QSize(10, 6)) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(90, 120, 150));
    widget.render(&image, QPoint(7, 3), part);
    return image;
}

void drawAheadOnAThread(colour_texts_ahead::Request request) {
    std::thread thread(colour_texts_ahead::drawAhead, std::move(request));
    thread.join();
}

colour_texts_ahead::Device device(qreal ratio, const QWidget& widget) {
    return {ratio, widget.logicalDpiY(), QPainter::Antialiasing | QPainter::TextAntialiasing};
}

} // namespace

class TestColourTextsAhead : public QObject {
    Q_OBJECT
private slots:
    // The app's fonts: its emoji come from the colour emoji font.
    void initTestCase() { TarnwickApp::applyTheme(); }
    void cleanup() { colour_texts_ahead::forget(); }

    // Each priority mark and a few other emoji, in either direction, on a light and a dark ground, with a pen
    // the glyph ignores, at pixel ratios 1 and 2, in boxes that leave the glyph on whole and half pixels, and
    // once with only part of the widget rendered, cutting through the glyph: the same pixels as drawn in place.
    void drawnAheadIsTheGlyphDrawnInPlace_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("px");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("align");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("clipped");
        const QColor paper(0xFB, 0xF7, 0xEE), night(0x2B, 0x24, 0x20);
        int n = 0;
        for (const QString& text : {QStringLiteral("🚨"), QStringLiteral("🔥"), QStringLiteral("⭐"), QStringLiteral("📌"),
                                    QStringLiteral("📚"), QStringLiteral("👨‍👩‍👧")})
            for (const double ratio : {1.0, 2.0})
                for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                    const bool dark = (n++ % 2) == 1;
                    QTest::addRow("%s @%g %s %s", qPrintable(text), ratio, direction == Qt::LeftToRight ? "ltr" : "rtl",
                                  dark ? "dark" : "light")
                        << text << 17.0 << QRectF(8, 7, 26, 26) << int(Qt::AlignHCenter) << direction
                        << (dark ? night : paper) << ratio << false;
                }
        QTest::addRow("odd box, left") << QStringLiteral("🔥") << 17.0 << QRectF(11, 5, 27, 27) << int(Qt::AlignLeft)
                                       << Qt::LeftToRight << paper << 1.0 << false;
        QTest::addRow("odd box, right, rtl") << QStringLiteral("📌") << 15.5 << QRectF(3, 9, 31, 25)
                                             << int(Qt::AlignRight) << Qt::RightToLeft << night << 2.0 << false;
        QTest::addRow("half pixel at 2") << QStringLiteral("⭐") << 17.0 << QRectF(8.5, 7.5, 26, 26)
                                         << int(Qt::AlignHCenter) << Qt::LeftToRight << paper << 2.0 << false;
        QTest::addRow("clipped @1") << QStringLiteral("🚨") << 17.0 << QRectF(8, 7, 26, 26) << int(Qt::AlignHCenter)
                                    << Qt::LeftToRight << paper << 1.0 << true;
        QTest::addRow("clipped @2") << QStringLiteral("🔥") << 17.0 << QRectF(8, 7, 26, 26) << int(Qt::AlignHCenter)
                                    << Qt::RightToLeft << night << 2.0 << true;
    }
    void drawnAheadIsTheGlyphDrawnInPlace() {
        QFETCH(QString, text);
        QFETCH(double, px);
        QFETCH(QRectF, box);
        QFETCH(int, align);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QColor, ground);
        QFETCH(double, ratio);
        QFETCH(bool, clipped);
        TextView view;
        view.resize(44, 40);
        view.text = text;
        view.font = QApplication::font();
        view.font.setPointSizeF(px * 72 / 96);
        view.box = box;
        view.align = Qt::Alignment(align);
        view.direction = direction;
        view.ground = ground;
        view.pen = ground.lightness() > 128 ? QColor(0x3E, 0x27, 0x23) : QColor(0xF3, 0xE9, 0xDC);
        const QRegion part = clipped ? QRegion(0, 0, 44, 17) + QRegion(23, 17, 21, 23) : QRegion();

        const QImage inPlace = rendered(view, ratio, part);
        QCOMPARE(colour_texts_ahead::drawnFromAhead(), 0);
        drawAheadOnAThread(colour_texts_ahead::request(
            {{text, view.font, box.size().toSize(), Qt::Alignment(align), direction, false}}, device(ratio, view)));
        QCOMPARE(colour_texts_ahead::kept(), 1);
        const QImage ahead = rendered(view, ratio, part);
        QCOMPARE(colour_texts_ahead::drawnFromAhead(), 1);
        QCOMPARE(ahead, inPlace);
        // Something was drawn: the glyph is not lost along with the text.
        view.text.clear();
        QVERIFY(rendered(view, ratio, part) != inPlace);
    }

    // What is not one colour glyph is not kept (letters, which follow the pen; several glyphs, which may overlap;
    // a struck text, whose line follows the pen; a text cut with an ellipsis); and a kept text asked for in another
    // box, font, ratio, with other hints, or where its box falls between device pixels is drawn in place: the pixels
    // are the same either way.
    void otherTextsAreDrawnInPlace() {
        TextView view;
        view.resize(60, 40);
        view.font = QApplication::font();
        view.font.setPointSizeF(17 * 72.0 / 96);
        view.box = QRectF(8, 7, 26, 26);
        for (const QString& text : {QStringLiteral("A"), QStringLiteral("ب"), QStringLiteral("🔥🔥"),
                                    QStringLiteral("📚 Read"), QStringLiteral("1"), QString()}) {
            drawAheadOnAThread(colour_texts_ahead::request(
                {{text, view.font, QSize(26, 26), Qt::AlignHCenter, Qt::LeftToRight, false}}, device(1, view)));
            QVERIFY2(colour_texts_ahead::kept() == 0, qPrintable(text));
        }
        QFont struck = view.font;
        struck.setStrikeOut(true);
        drawAheadOnAThread(colour_texts_ahead::request(
            {{QStringLiteral("🔥"), struck, QSize(26, 26), Qt::AlignHCenter, Qt::LeftToRight, false},
             {QStringLiteral("🔥🔥"), view.font, QSize(30, 26), Qt::AlignHCenter, Qt::LeftToRight, true}},
            device(1, view)));
        QCOMPARE(colour_texts_ahead::kept(), 0);

        view.text = QStringLiteral("🔥");
        struct Case {
            const char* name;
            std::function<void(TextView&)> change;
            qreal ratio;
        };
        const std::vector<Case> cases = {
            {"another box", [](TextView& v) { v.box = QRectF(8, 7, 27, 26); }, 1},
            {"another size", [](TextView& v) { v.font.setPointSizeF(16 * 72.0 / 96); }, 1},
            {"bold", [](TextView& v) { v.font.setBold(true); }, 1},
            {"another ratio", [](TextView&) {}, 2},
            {"other hints", [](TextView& v) { v.hints = QPainter::TextAntialiasing; }, 1},
            {"between pixels", [](TextView& v) { v.box = QRectF(8.5, 7, 26, 26); }, 1},
            {"another direction", [](TextView& v) { v.direction = Qt::RightToLeft; }, 1},
        };
        for (const Case& c : cases) {
            TextView changed;
            changed.resize(view.size());
            changed.text = view.text;
            changed.font = view.font;
            changed.box = view.box;
            c.change(changed);
            colour_texts_ahead::forget();
            const QImage inPlace = rendered(changed, c.ratio);
            drawAheadOnAThread(colour_texts_ahead::request(
                {{view.text, view.font, QSize(26, 26), Qt::AlignHCenter, Qt::LeftToRight, false}}, device(1, view)));
            QCOMPARE(colour_texts_ahead::kept(), 1);
            QVERIFY2(rendered(changed, c.ratio) == inPlace, c.name);
            QVERIFY2(colour_texts_ahead::drawnFromAhead() == 0, c.name);
        }
    }

    // The task list draws its priority marks from the pictures drawn ahead for it, with the same pixels, in either
    // direction, on light and dark pages, at pixel ratios 1 and 2; done and inside tasks included.
    void taskListDrawsItsPrioritiesFromAhead_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("theme");
        QTest::addColumn<double>("ratio");
        for (const double ratio : {1.0, 2.0})
            for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight})
                for (const int theme : {0, 2})
                    QTest::addRow("%s theme %d @%g", direction == Qt::RightToLeft ? "rtl" : "ltr", theme, ratio)
                        << direction << theme << ratio;
    }
    void taskListDrawsItsPrioritiesFromAhead() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, theme);
        QFETCH(double, ratio);
        TaskList tasks;
        const QStringList& priorities = planner::priorities();
        for (int i = 0; i < priorities.size(); ++i)
            tasks.push_back(
                std::make_unique<TaskItem>(QStringLiteral("Task %1 🔥").arg(i), priorities[i], std::nullopt, i == 2));
        auto group = std::make_unique<TaskItem>(QStringLiteral("مجموعة"), priorities[0]);
        group->subtasks.push_back(std::make_unique<TaskItem>(QStringLiteral("Inside"), priorities[1]));
        std::vector<planner::TaskRow> rows;
        for (const auto& t : tasks)
            rows.push_back({t.get(), QString(), nullptr});
        rows.push_back({group.get(), QString(), nullptr});
        rows.push_back({group->subtasks.front().get(), QString(), group.get()});

        TaskListView view;
        view.resize(420, 10);
        view.setRows(rows, paperTheme(theme), direction);
        const QImage inPlace = rendered(view, ratio);
        colour_texts_ahead::Request request = TaskListView::prioritiesAhead();
        request.device.devicePixelRatio = ratio;
        drawAheadOnAThread(std::move(request));
        QCOMPARE(colour_texts_ahead::kept(), priorities.size());
        const QImage ahead = rendered(view, ratio);
        QCOMPARE(colour_texts_ahead::drawnFromAhead(), 5); // the top-level rows
        QCOMPARE(ahead, inPlace);
    }
};

QTEST_MAIN(TestColourTextsAhead)
#include "test_colour_texts_ahead.moc"
