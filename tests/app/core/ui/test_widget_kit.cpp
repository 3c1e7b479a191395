// The widget kit under the offscreen platform: palette style sheets, the paper dialog that follows its content,
// the item menu's red "Delete", and the drawn frame parts whose look is fixed (rings, fold, the account line).

#include "core/bilingual.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/palette.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_page.h"
#include "core/ui/row_pieces.h"
#include "core/ui/shared_dialogs.h"
#include "core/ui/side_menu.h"
#include "core/ui/spiral_binding.h"
#include "core/ui/static_texts.h"
#include "shell/ui/app_root.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStaticText>
#include <QTest>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

void settle() {
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Pixels of the image inside the box close to the colour (each channel within the tolerance).
int pixelsNear(const QImage& image, const QRect& box, const QColor& colour, int tolerance = 40) {
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < tolerance && std::abs(c.green() - colour.green()) < tolerance &&
                std::abs(c.blue() - colour.blue()) < tolerance)
                ++count;
        }
    return count;
}

} // namespace

class WidgetKitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TarnwickApp::applyTheme(); }

    void paletteSheetNamesColours() {
        QCOMPARE(paletteSheet(QStringLiteral("color: @brown; border: 1px solid @fieldBorder;")),
                 QStringLiteral("color: #5D4037; border: 1px solid #CDBFB3;"));
        // An unknown name stays visible rather than becoming some colour.
        QCOMPARE(paletteSheet(QStringLiteral("color: @nosuchcolour;")), QStringLiteral("color: @nosuchcolour;"));
        QCOMPARE(paletteSheet(QStringLiteral("no names")), QStringLiteral("no names"));
        QCOMPARE(palette::named(QStringLiteral("danger")), palette::danger);
        QVERIFY(!palette::named(QStringLiteral("nosuchcolour")).isValid());
    }

    void textPicking() {
        QCOMPARE(pick(true, QStringLiteral("نعم"), QStringLiteral("Yes")), QStringLiteral("Yes"));
        QCOMPARE(pick(false, QStringLiteral("نعم"), QStringLiteral("Yes")), QStringLiteral("نعم"));
        QCOMPARE((Bilingual{QStringLiteral("نعم"), QStringLiteral("Yes")}.in(false)), QStringLiteral("نعم"));
        QCOMPARE(textDirection(false), Qt::RightToLeft);
        // The isolate keeps "9:00 AM" in its order inside Arabic.
        const QString isolated = ltrIsolate(QStringLiteral("9:00 AM"));
        QCOMPARE(isolated.front(), QChar(0x2066));
        QCOMPARE(isolated.back(), QChar(0x2069));
    }

    // The card grows with every row added, shrinks when rows go, and when the window is too small the body
    // scrolls with its fields at full height between the title and the buttons.
    void dialogFollowsItsContent_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("Arabic") << false;
        QTest::newRow("English") << true;
    }
    void dialogFollowsItsContent() {
        QFETCH(bool, english);
        QWidget window;
        window.resize(900, 640);
        window.show();
        auto* dialog = new PaperDialog(&window, textDirection(english));
        dialog->setTitle({}, QStringLiteral("Rows"));
        auto* add = plainButton(QStringLiteral("Add"), dialog);
        dialog->buttons()->addWidget(add);
        dialog->open();
        settle();
        QWidget* card = dialog->card();
        const int empty = card->height();
        QList<QLineEdit*> rows;
        int previous = empty;
        for (int i = 0; i < 30; ++i) {
            rows << textField(QStringLiteral("row%1").arg(i), nullptr);
            dialog->body()->addWidget(rows.back());
            settle();
            QVERIFY2(card->height() > previous || card->height() == window.height() - 40,
                     qPrintable(QStringLiteral("row %1: %2 after %3").arg(i).arg(card->height()).arg(previous)));
            previous = card->height();
        }
        // Too many rows for the window: the card stops at its margin and the body scrolls.
        QCOMPARE(card->height(), window.height() - 40);
        QVERIFY(dialog->bodyScroll()->verticalScrollBar()->isVisible());
        for (QLineEdit* row : rows)
            QVERIFY(row->height() >= row->minimumSizeHint().height());
        QVERIFY(add->isVisible());
        QVERIFY(card->rect().contains(add->mapTo(card, add->rect().bottomRight())));
        // Rows going away give the height back.
        for (int i = 0; i < 28; ++i)
            delete rows.takeLast();
        settle();
        QVERIFY(!dialog->bodyScroll()->verticalScrollBar()->isVisible());
        QVERIFY(card->height() < window.height() / 2);
        // A smaller window keeps the card inside it.
        window.resize(1024, 300);
        settle();
        QVERIFY(dialog->rect().contains(card->geometry()));
        dialog->reject();
    }

    void deleteEntryIsRed_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("Arabic") << false;
        QTest::newRow("English") << true;
    }
    void deleteEntryIsRed() {
        QFETCH(bool, english);
        QWidget window;
        window.resize(400, 300);
        window.show();
        dialogs::ItemMenu choices;
        choices.onEdit = [] {};
        choices.onDelete = [] {};
        std::unique_ptr<QMenu> menu(dialogs::buildItemMenu(&window, english, choices));
        menu->popup(window.mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        const QImage image = menu->grab().toImage();
        const auto actions = menu->actions();
        const QRect edit = menu->actionGeometry(actions[0]);
        const QRect remove = menu->actionGeometry(actions[1]);
        // The text half of each row (the icons sit at the reading start): red in "Delete", none in "Edit".
        auto textPart = [english](QRect row) {
            return english ? row.adjusted(row.width() / 3, 0, 0, 0) : row.adjusted(0, 0, -row.width() / 3, 0);
        };
        QVERIFY(pixelsNear(image, textPart(remove), palette::danger) > 15);
        QCOMPARE(pixelsNear(image, textPart(edit), palette::danger), 0);
        menu->hide();
    }

    // Each ring is 22 px high: its wire, drawn across the strip between the binding's edge and the hole, covers
    // 22 rows around the ring's centre.
    void ringsAre22High() {
        SpiralBinding binding;
        binding.resize(binding.width(), 340);
        QImage image(binding.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        binding.render(&image, {}, {}, QWidget::DrawChildren);
        const int column = int(SpiralGeometry::wireOverhang) + 16; // on the strip, clear of the hole and the bend
        const QColor page = palette::cream;
        auto isWire = [&](int y) {
            const QColor c = image.pixelColor(column, y);
            return std::abs(c.red() - page.red()) + std::abs(c.green() - page.green()) +
                       std::abs(c.blue() - page.blue()) >
                   40;
        };
        const auto rings = SpiralGeometry::rings(binding.height(), SpiralGeometry::wireOverhang);
        QCOMPARE(rings.size(), binding.ringCount());
        QVERIFY(!rings.isEmpty());
        for (const SpiralRing& ring : rings) {
            int top = -1, bottom = -1;
            for (int y = int(ring.centreY) - 16; y <= int(ring.centreY) + 16; ++y)
                if (isWire(y)) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            const int height = bottom - top + 1;
            QVERIFY2(top >= 0 && height >= 21 && height <= 23, qPrintable(QString::number(height)));
        }
    }

    // The fold darkens from the left page to its darkest at two thirds, then returns to the right page at once.
    void foldShadeRunsPageLightDarkPage() {
        for (int theme : {0, 2}) {
            FoldStrip fold;
            fold.setTheme(paperTheme(theme));
            fold.setFixedSize(FoldStrip::stripWidth * 10, 10); // wide enough to read the stops
            const QImage image = fold.grab().toImage();
            auto darkness = [&](double at) {
                return paperTheme(theme).page.lightness() -
                       image.pixelColor(int(at * (image.width() - 1)), 5).lightness();
            };
            QVERIFY(darkness(0) <= 1 && darkness(1) <= 1);
            QVERIFY(darkness(1.0 / 3) > 2);
            QVERIFY(darkness(2.0 / 3) > darkness(1.0 / 3));
            QVERIFY(darkness(0.5) < darkness(2.0 / 3));
            QVERIFY(darkness(0.85) < darkness(2.0 / 3));
            QVERIFY(darkness(0.85) > 0);
        }
    }

    // The fold, filled a few rows at a time, is the one shade across its whole height (the last piece shorter).
    void foldIsOneShadeTopToBottom() {
        for (int theme : {0, 2}) {
            FoldStrip fold;
            fold.setTheme(paperTheme(theme));
            fold.setFixedSize(FoldStrip::stripWidth, 707);
            QImage drawn(fold.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            fold.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
            QImage expected(fold.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QLinearGradient shade(0, 0, fold.width(), 0);
            shade.setStops(FoldStrip::shadeStops(paperTheme(theme)));
            QPainter(&expected).fillRect(expected.rect(), shade);
            QVERIFY2(drawn == expected, qPrintable(QString("theme %1").arg(theme)));
        }
    }

    // A fill made piece by piece gives the pixels of the same fill made at once, for the shapes the kit fills that
    // way (rounded shadows at fractional offsets, a shape cut by another, a gradient across, thick strokes), in a
    // child widget off the window's origin, at whole and fractional device pixel ratios and under a clip of its
    // own. Where the rows are whole, the fill is really cut (else the test would only compare a fill with itself).
    void fillsInRowPiecesMatchOneFill() {
        struct Shapes : QWidget {
            bool pieces = false;
            int fills = 0;
            QRegion ownClip;
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                if (!ownClip.isEmpty())
                    p.setClipRegion(ownClip);
                QPainterPath rounded;
                rounded.addRoundedRect(QRectF(-10, 0, 54, 145), 10, 10);
                QPainterPath strip;
                strip.addRoundedRect(QRectF(60, 3.5, 46, 200), 14, 14);
                QPainterPath cut;
                cut.addRect(QRectF(60, 3.5, 32, 200));
                strip = strip.intersected(cut);
                QPainterPath ring;
                ring.addEllipse(QPointF(150, 90), 31.3, 57.7);
                QLinearGradient edge(82.5, 0, 92.5, 0);
                edge.setColorAt(0, QColor(0, 0, 0, 0));
                edge.setColorAt(1, QColor(0, 0, 0, 60));
                const auto fill = [&] {
                    ++fills;
                    for (int i = 5; i > 0; --i) {
                        QPainterPath shadow;
                        shadow.addRoundedRect(QRectF(-10, 0, 54, 145).translated(i * 0.6, i * 0.8), 10, 10);
                        p.fillPath(shadow, QColor(0, 0, 0, 12));
                    }
                    p.fillPath(rounded, QColor(244, 236, 214));
                    p.fillPath(strip, QColor(250, 246, 238));
                    p.fillRect(QRectF(82.5, 0, 10, height()), edge);
                    p.fillPath(ring, QColor(120, 90, 60, 200));
                    p.strokePath(ring, QPen(QColor(40, 30, 20, 160), 4.4, Qt::SolidLine, Qt::RoundCap));
                    p.strokePath(rounded, QPen(QColor(220, 160, 40), 1.5));
                };
                if (pieces)
                    fillInRowPieces(p, QRectF(rect()), fill);
                else
                    fill();
            }
        };
        QWidget window;
        window.resize(240, 260);
        auto* shapes = new Shapes;
        shapes->setParent(&window);
        shapes->setGeometry(7, 13, 200, 231);
        for (const qreal ratio : {1.0, 2.0, 1.5}) {
            for (const QRegion& clip : {QRegion(), QRegion(3, 20, 150, 61) + QRegion(40, 100, 17, 90)}) {
                shapes->ownClip = clip;
                QImage frame[2];
                for (const bool pieces : {false, true}) {
                    shapes->pieces = pieces;
                    shapes->fills = 0;
                    frame[pieces] = QImage((QSizeF(window.size()) * ratio).toSize(), QImage::Format_RGB32);
                    frame[pieces].setDevicePixelRatio(ratio);
                    frame[pieces].fill(QColor(40, 90, 160));
                    window.render(&frame[pieces]);
                }
                const QString where = QString("ratio %1, %2").arg(ratio).arg(clip.isEmpty() ? "no clip" : "clipped");
                QVERIFY2(frame[1] == frame[0], qPrintable(where));
                QVERIFY2(ratio == 1.5 ? shapes->fills == 1 : shapes->fills >= 231 * int(ratio) / 30, qPrintable(where));
            }
        }
    }

    // The account header's second line reads left to right from the left edge, also in Arabic.
    void accountLineStartsAtTheLeft() {
        QWidget screen;
        screen.resize(1000, 700);
        SideMenu menu(&screen);
        menu.setEnglish(false);
        screen.show();
        menu.open();
        settle();
        auto* line = menu.findChild<QLabel*>(QStringLiteral("accountLine"));
        auto* header = menu.findChild<QWidget*>(QStringLiteral("sideMenuHeader"));
        QVERIFY(line && header);
        // The line as drawn on the header: light text on dark brown.
        const QImage image = header->grab(QRect(line->mapTo(header, QPoint(0, 0)), line->size())).toImage();
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() > 140) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        QVERIFY(last > first);
        QVERIFY2(first < 6, qPrintable(QStringLiteral("text begins at %1 of %2").arg(first).arg(image.width())));
        QVERIFY(last < image.width() - 20);
    }

    // A drop-down's chosen text starts at the side the form reads from (it stayed at the left in Arabic forms).
    void pickerTextStartsWhereTheFormReads_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("text");
        QTest::newRow("Arabic form, Arabic text") << Qt::RightToLeft << QStringLiteral("الحساب الرئيسي");
        QTest::newRow("Arabic form, English name") << Qt::RightToLeft << QStringLiteral("Account 1");
        QTest::newRow("English form") << Qt::LeftToRight << QStringLiteral("Main account");
    }
    void pickerTextStartsWhereTheFormReads() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, text);
        QWidget form;
        form.setLayoutDirection(direction);
        auto* layout = new QVBoxLayout(&form);
        QComboBox* box = picker(QStringLiteral("accountPicker"), &form);
        box->addItem(text);
        layout->addWidget(box);
        form.resize(420, 80);
        form.show();
        settle();
        const QImage image = box->grab().toImage();
        // Ink of the text, leaving out the arrow's end of the box (46 px) and the border.
        const int arrowSide = direction == Qt::RightToLeft ? 0 : image.width() - 46;
        int first = image.width(), last = -1;
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                if ((x < arrowSide || x >= arrowSide + 46) && image.pixelColor(x, y).lightness() < 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        QVERIFY(last > first);
        const QString where = QStringLiteral("text from %1 to %2 of %3").arg(first).arg(last).arg(image.width());
        if (direction == Qt::RightToLeft)
            QVERIFY2(last > image.width() - 30 && first > image.width() / 3, qPrintable(where));
        else
            QVERIFY2(first < 30 && last < image.width() * 2 / 3, qPrintable(where));
    }

    // A struck-out title (a done task) is crossed over its own words, whatever their direction and alignment.
    void struckTextIsCrossedWhereItStands_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("align");
        QTest::newRow("Arabic, right") << QStringLiteral("شراء هدية عيد ميلاد أحمد") << Qt::RightToLeft
                                       << int(Qt::AlignRight);
        QTest::newRow("English in an Arabic list")
            << QStringLiteral("Call the bank about the card") << Qt::RightToLeft << int(Qt::AlignRight);
        QTest::newRow("mixed with an emoji")
            << QStringLiteral("📚 Read two chapters of the novel") << Qt::RightToLeft << int(Qt::AlignRight);
        QTest::newRow("English, left") << QStringLiteral("Call the bank about the card") << Qt::LeftToRight
                                       << int(Qt::AlignLeft);
    }
    void struckTextIsCrossedWhereItStands() {
        QFETCH(QString, text);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, align);
        QFont font = QApplication::font();
        font.setPixelSize(16);
        auto drawn = [&](bool struck) {
            QImage image(520, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(Qt::black);
            QFont f = font;
            f.setStrikeOut(struck);
            StaticTexts texts;
            texts.draw(p, QRectF(10, 5, 500, 30), text, f, Qt::Alignment(align), direction);
            return image;
        };
        const QImage plain = drawn(false);
        const QImage struck = drawn(true);
        int inkLeft = plain.width(), inkRight = -1, lineLeft = plain.width(), lineRight = -1;
        int inkTop = plain.height(), inkBottom = -1, lineTop = plain.height(), lineBottom = -1;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixelColor(x, y).lightness() < 200) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
                if (struck.pixel(x, y) != plain.pixel(x, y)) {
                    lineLeft = std::min(lineLeft, x);
                    lineRight = std::max(lineRight, x);
                    lineTop = std::min(lineTop, y);
                    lineBottom = std::max(lineBottom, y);
                }
            }
        const QString where = QStringLiteral("words %1..%2 (rows %3..%4), line %5..%6 (rows %7..%8)")
                                  .arg(inkLeft)
                                  .arg(inkRight)
                                  .arg(inkTop)
                                  .arg(inkBottom)
                                  .arg(lineLeft)
                                  .arg(lineRight)
                                  .arg(lineTop)
                                  .arg(lineBottom);
        QVERIFY2(inkRight > inkLeft && lineRight > lineLeft, qPrintable(where));
        QVERIFY2(std::abs(lineLeft - inkLeft) <= 4 && std::abs(lineRight - inkRight) <= 4, qPrintable(where));
        // Through the words, not over their tops.
        const double middle = (lineTop + lineBottom) / 2.0, height = inkBottom - inkTop;
        QVERIFY2(middle > inkTop + height * 0.25 && middle < inkBottom - height * 0.1, qPrintable(where));
    }

    // A text is cut with an ellipsis exactly when the font's measure says it is wider than its box: through
    // StaticTexts it is drawn as the text cut by QFontMetrics::elidedText and laid out by itself, at box widths just
    // under, at and just over the measured width, in both directions, for texts in either script, with emoji,
    // joined emoji, a soft hyphen, digits only, a tab and spaces at the end, and texts in a list running the other
    // way with digits, brackets, an emoji inside or a full stop at the end.
    void textsCutExactlyWhenWiderThanTheirBox() {
        const QStringList texts = {QStringLiteral("Prepare the quarterly presentation"),
                                   QStringLiteral("شراء هدية عيد ميلاد أحمد"),
                                   QStringLiteral("Read two chapters of the novel 📚"),
                                   QStringLiteral("📌 اتصل بـ Ahmed (09:30)"),
                                   QStringLiteral("الاتصال بالسباك 🔥 Plumber, call!"),
                                   QStringLiteral("Family 👨‍👩‍👧 trip"),
                                   QStringLiteral("soft\u00adhyphen"),
                                   QStringLiteral("2026 / ١٢٣"),
                                   QStringLiteral("Tab\tinside"),
                                   QStringLiteral("Spaces at the end   "),
                                   QStringLiteral("🚨"),
                                   QStringLiteral("Buy 2 tickets for Friday"),
                                   QStringLiteral("Read the novel 📚 tonight"),
                                   QStringLiteral("Plan (draft)"),
                                   QStringLiteral("Pay the rent."),
                                   QStringLiteral("شراء 3 كتب للرحلة"),
                                   QStringLiteral("اتصل بالبنك (غدا) صباحا")};
        QFont font = QApplication::font();
        font.setPixelSize(20);
        for (const bool bold : {false, true}) {
            font.setBold(bold);
            const QFontMetrics metrics(font);
            for (const QString& text : texts)
                for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                    const int measured = metrics.horizontalAdvance(text);
                    for (int width = measured - 2; width <= measured + 1; ++width) {
                        const QRectF box(6, 4, width, 36);
                        const Qt::Alignment align = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
                        QImage drawn(width + 12, 44, QImage::Format_RGB32);
                        drawn.fill(Qt::white);
                        {
                            QPainter p(&drawn);
                            p.setPen(Qt::black);
                            StaticTexts().draw(p, box, text, font, align, direction);
                        }
                        QStaticText cut(metrics.elidedText(text, Qt::ElideRight, width));
                        cut.setTextFormat(Qt::PlainText);
                        QTextOption option;
                        option.setTextDirection(direction);
                        option.setWrapMode(QTextOption::NoWrap);
                        cut.setTextOption(option);
                        cut.prepare(QTransform(), font);
                        QImage expected(drawn.size(), QImage::Format_RGB32);
                        expected.fill(Qt::white);
                        {
                            QPainter p(&expected);
                            p.setPen(Qt::black);
                            p.setFont(font);
                            const QSizeF size = cut.size();
                            const double x = align == Qt::AlignRight ? box.right() - size.width() : box.left();
                            p.drawStaticText(QPointF(x, box.top() + (box.height() - size.height()) / 2), cut);
                        }
                        QVERIFY2(drawn == expected, qPrintable(QStringLiteral("\"%1\" %2 %3 at width %4 (measured %5)")
                                                                   .arg(text, bold ? "bold" : "regular",
                                                                        direction == Qt::RightToLeft ? "RTL" : "LTR")
                                                                   .arg(width)
                                                                   .arg(measured)));
                    }
                }
        }
    }
};

QTEST_MAIN(WidgetKitTest)
#include "test_widget_kit.moc"
