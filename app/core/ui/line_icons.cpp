#include "core/ui/line_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QPainterPath star(QPointF c, double outer, double inner) {
    QPainterPath path;
    for (int i = 0; i < 8; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + i * M_PI / 4;
        const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace

void paintLineIcon(QPainter& p, LineIcon icon, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Draw on a 24-unit grid scaled into the box.
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case LineIcon::Menu:
        for (double y : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    case LineIcon::Globe:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 12), 4, 9);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        break;
    case LineIcon::Clock:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 12), QPointF(12, 7));
        p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    case LineIcon::Sun:
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 4, 4);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                       QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
        }
        break;
    case LineIcon::Moon: {
        QPainterPath moon;
        moon.addEllipse(QPointF(12, 12), 8, 8);
        QPainterPath bite;
        bite.addEllipse(QPointF(16, 8.5), 7, 7);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(moon.subtracted(bite));
        break;
    }
    case LineIcon::Minimize:
        p.drawLine(QPointF(6, 13), QPointF(18, 13));
        break;
    case LineIcon::Maximize:
        p.drawRect(QRectF(6, 6, 12, 12));
        break;
    case LineIcon::Restore:
        p.drawRect(QRectF(5, 9, 10, 10));
        p.drawPolyline(QPolygonF({QPointF(9, 9), QPointF(9, 5), QPointF(19, 5), QPointF(19, 15), QPointF(15, 15)}));
        break;
    case LineIcon::Close:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case LineIcon::Edit:
        p.drawPolygon(
            QPolygonF({QPointF(4, 20), QPointF(5, 15.5), QPointF(15.5, 5), QPointF(19, 8.5), QPointF(8.5, 19)}));
        p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
        break;
    case LineIcon::Delete:
    case LineIcon::Trash:
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawLine(QPointF(9.5, 7), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(14.5, 7));
        p.drawPolyline(QPolygonF({QPointF(6, 7), QPointF(7, 20), QPointF(17, 20), QPointF(18, 7)}));
        p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
        break;
    case LineIcon::Warning:
        p.drawPolygon(QPolygonF({QPointF(12, 3.5), QPointF(21.5, 20), QPointF(2.5, 20)}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 17), 0.6, 0.6);
        break;
    case LineIcon::ChevronLeft:
        p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
        break;
    case LineIcon::ChevronRight:
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
        break;
    case LineIcon::Book:
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        p.drawLine(QPointF(9, 3), QPointF(9, 21));
        p.drawLine(QPointF(12, 8), QPointF(16, 8));
        p.drawLine(QPointF(12, 12), QPointF(16, 12));
        break;
    case LineIcon::Wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
        p.drawLine(QPointF(5, 6), QPointF(16, 3));
        p.drawRoundedRect(QRectF(14, 11, 7, 5), 1.5, 1.5);
        break;
    case LineIcon::Settings: {
        p.drawEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)),
                       QPointF(12 + 9 * std::cos(a), 12 + 9 * std::sin(a)));
        }
        p.drawEllipse(QPointF(12, 12), 6.3, 6.3);
        break;
    }
    case LineIcon::Person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        p.drawArc(QRectF(4.5, 14, 15, 12), 0, 180 * 16);
        break;
    case LineIcon::PersonAdd:
        p.drawEllipse(QPointF(10, 8), 4, 4);
        p.drawArc(QRectF(2.5, 14, 15, 12), 0, 180 * 16);
        p.drawLine(QPointF(19, 7), QPointF(19, 13));
        p.drawLine(QPointF(16, 10), QPointF(22, 10));
        break;
    case LineIcon::Logout:
    case LineIcon::Login: {
        p.drawPolyline(QPolygonF({QPointF(10, 4), QPointF(4, 4), QPointF(4, 20), QPointF(10, 20)}));
        const bool out = icon == LineIcon::Logout;
        p.drawLine(QPointF(9, 12), QPointF(20, 12));
        if (out)
            p.drawPolyline(QPolygonF({QPointF(16, 8), QPointF(20, 12), QPointF(16, 16)}));
        else
            p.drawPolyline(QPolygonF({QPointF(13, 8), QPointF(9, 12), QPointF(13, 16)}));
        break;
    }
    case LineIcon::Power:
        p.drawArc(QRectF(4, 5, 16, 16), 125 * 16, -250 * 16);
        p.drawLine(QPointF(12, 3), QPointF(12, 12));
        break;
    case LineIcon::Sparkle:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(star(QPointF(10, 13), 8, 2.2));
        p.drawPath(star(QPointF(18.5, 5.5), 4, 1.1));
        break;
    case LineIcon::PaperClip: {
        QPainterPath clip;
        clip.moveTo(9, 20);
        clip.lineTo(9, 6);
        clip.arcTo(QRectF(9, 2, 8, 8), 180, -180);
        clip.lineTo(17, 17);
        clip.arcTo(QRectF(11, 14, 6, 6), 0, -180);
        clip.lineTo(11, 8);
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(clip);
        break;
    }
    case LineIcon::Translate:
        p.drawLine(QPointF(3, 6), QPointF(13, 6));
        p.drawLine(QPointF(8, 3), QPointF(8, 6));
        p.drawArc(QRectF(3, 3, 9, 12), -60 * 16, -100 * 16);
        p.drawPolyline(QPolygonF({QPointF(12, 21), QPointF(16.5, 10), QPointF(21, 21)}));
        p.drawLine(QPointF(13.5, 17), QPointF(19.5, 17));
        break;
    case LineIcon::Sync:
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({QPointF(19, 4), QPointF(19, 9), QPointF(14, 9)}));
        p.drawPolyline(QPolygonF({QPointF(5, 20), QPointF(5, 15), QPointF(10, 15)}));
        break;
    }
    p.restore();
}

namespace {

// A picture's key: what it draws. The painter draws with the colour's 16-bit components, whichever way the colour
// was given, so those name the colour.
QString lineIconKey(LineIcon icon, const QColor& color, int size, qreal dpr) {
    return QString::asprintf("line icon %d %llx %d %a", int(icon),
                             static_cast<unsigned long long>(quint64(color.rgba64())), size, double(dpr));
}

QColor disabledLook(const QColor& color) {
    QColor disabled = color;
    disabled.setAlphaF(0.4f);
    return disabled;
}

QPixmap drawnLineIcon(LineIcon icon, const QColor& color, int size, qreal dpr) {
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintLineIcon(p, icon, QRectF(0, 0, size, size), color);
    return pm;
}

// The icon of a line icon's two looks, each taken from its claim on the pictures drawn ahead when there is one.
QIcon lineIconLooks(LineIcon icon, const QColor& color, int size, const std::optional<pictures_ahead::Claimed>& normal,
                    const std::optional<pictures_ahead::Claimed>& disabled) {
    auto look = [&](const QColor& ink, const std::optional<pictures_ahead::Claimed>& claimed) {
        if (claimed)
            if (std::optional<QPixmap> drawn = claimed->take())
                return *std::move(drawn);
        return drawnLineIcon(icon, ink, size, 2.0);
    };
    QIcon out;
    out.addPixmap(look(color, normal));
    out.addPixmap(look(disabledLook(color), disabled), QIcon::Disabled);
    return out;
}

// A line icon whose looks were claimed from the pictures drawn ahead, which the thread may still be drawing when
// the icon is made: the icon takes them when it is first asked for pixels or sizes (by then long drawn), so making
// it never waits. From then on it answers as the icon of the two looks that lineIconIcon otherwise makes at once,
// each question passed on to that icon as the same question of its own engine.
class LineIconEngine final : public QIconEngine {
public:
    LineIconEngine(LineIcon icon, const QColor& color, int size, std::optional<pictures_ahead::Claimed> normal,
                   std::optional<pictures_ahead::Claimed> disabled)
        : icon_(icon), color_(color), size_(size), normal_(std::move(normal)), disabled_(std::move(disabled)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // QIcon::paint hands its engine a rectangle it already fitted to actualSize, which fits it again unchanged.
        looks().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // At a pixel ratio of 1 the icon asks its engine for exactly this; the ratio it then sets is replaced by
        // the one the asking icon sets.
        return looks().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        // Each look is one picture, so the scale chooses nothing: the picture is fitted to the size alone.
        return pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // The pixmap is the chosen picture fitted into the size, as actualSize answers. Both looks are one size, so
        // the normal one answers for every mode and state (without making the active or selected look).
        return looks().pixmap(size, 1.0, QIcon::Normal, QIcon::Off).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return looks().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        looks().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        looks().addFile(fileName, size, mode, state);
    }
    // Never null until made: made of two pictures of a size above nought, so it is not null then either.
    bool isNull() override { return looks_ ? looks_->isNull() : size_ <= 0; }
    QIconEngine* clone() const override { return new LineIconEngine(*this); }

private:
    QIcon& looks() {
        if (!looks_) {
            looks_ = lineIconLooks(icon_, color_, size_, normal_, disabled_);
            normal_.reset();
            disabled_.reset();
        }
        return *looks_;
    }

    LineIcon icon_;
    QColor color_;
    int size_;
    std::optional<pictures_ahead::Claimed> normal_;
    std::optional<pictures_ahead::Claimed> disabled_;
    std::optional<QIcon> looks_;
};

} // namespace

pictures_ahead::Picture lineIconPictureAhead(LineIcon icon, const QColor& color, int size, qreal dpr) {
    return {lineIconKey(icon, color, size, dpr), QSize(size, size) * dpr, dpr,
            [icon, color, size](QPainter& p) { paintLineIcon(p, icon, QRectF(0, 0, size, size), color); }};
}

void addLineIconIconAhead(std::vector<pictures_ahead::Picture>& pictures, LineIcon icon, const QColor& color,
                          int size) {
    pictures.push_back(lineIconPictureAhead(icon, color, size));
    pictures.push_back(lineIconPictureAhead(icon, disabledLook(color), size));
}

QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal dpr) {
    if (pictures_ahead::pending())
        if (std::optional<QPixmap> drawn = pictures_ahead::takeIfDrawn(lineIconKey(icon, color, size, dpr)))
            return *std::move(drawn);
    return drawnLineIcon(icon, color, size, dpr);
}

QIcon lineIconIcon(LineIcon icon, const QColor& color, int size) {
    if (pictures_ahead::pending()) {
        std::optional<pictures_ahead::Claimed> normal = pictures_ahead::claim(lineIconKey(icon, color, size, 2.0));
        std::optional<pictures_ahead::Claimed> disabled =
            pictures_ahead::claim(lineIconKey(icon, disabledLook(color), size, 2.0));
        if (normal || disabled)
            return QIcon(new LineIconEngine(icon, color, size, std::move(normal), std::move(disabled)));
    }
    return lineIconLooks(icon, color, size, std::nullopt, std::nullopt);
}
