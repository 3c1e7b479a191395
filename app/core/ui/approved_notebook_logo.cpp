#include "core/ui/approved_notebook_logo.h"

#include "core/app_context.h"
#include "core/ui/palette.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <future>

namespace {

QString logoPath() {
    QStringList candidates;
    if (!AppContext::instance().assetsDir.isEmpty())
        candidates << AppContext::instance().assetsDir + QStringLiteral("/images/logo.png");
    const QString appDir = QCoreApplication::applicationDirPath();
    candidates << appDir + QStringLiteral("/data/assets/images/logo.png")
               << appDir + QStringLiteral("/../data/assets/images/logo.png");
    for (const QString& path : candidates)
        if (QFileInfo::exists(path))
            return path;
    return {};
}

// The image as it is drawn (premultiplied 8-bit colour, whatever depth the file holds).
QImage readLogo() {
    const QString path = logoPath();
    return path.isEmpty() ? QImage() : QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The decoding started ahead of the first frame (startLoading), until the first drawing takes it.
std::shared_future<QImage>& loading() {
    static std::shared_future<QImage> future;
    return future;
}

// The sizes of the logos made so far: the window's logos are drawn together from one decoding of the file.
QSet<int>& sizesInUse() {
    static QSet<int> sizes;
    return sizes;
}

// The image decoded ahead of time the first time, the file decoded again afterwards: the decoded picture (1 MiB)
// is not kept, only the small rounded copies drawn from it.
QImage takeDecoded() {
    if (loading().valid()) {
        QImage image = loading().get();
        loading() = {};
        return image;
    }
    return readLogo();
}

QPixmap drawRounded(const QImage& img, int size, qreal dpr) {
    QPixmap out(QSize(size, size) * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), 0.22 * size, 0.22 * size);
    p.setClipPath(clip);
    if (img.isNull()) {
        p.fillRect(QRectF(0, 0, size, size), palette::darkBrown);
        return out;
    }
    // Cover: scale the shorter side to the square and crop the centre of the longer one.
    const QSize src = img.size();
    const int side = std::min(src.width(), src.height());
    const QRect crop((src.width() - side) / 2, (src.height() - side) / 2, side, side);
    p.drawImage(QRectF(0, 0, size, size), img, crop);
    return out;
}

} // namespace

ApprovedNotebookLogo::ApprovedNotebookLogo(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
    willShow(size);
}

void ApprovedNotebookLogo::willShow(int size) {
    sizesInUse().insert(size);
}

void ApprovedNotebookLogo::startLoading() {
    if (!loading().valid())
        loading() = std::async(std::launch::async, readLogo).share();
}

QImage ApprovedNotebookLogo::image() {
    return readLogo();
}

QPixmap ApprovedNotebookLogo::rounded(int size, qreal dpr) {
    // The header and the side menu repaint often: each size is drawn once (kept as images, which may outlive the
    // application object at exit). A size not drawn yet is drawn with every other size in use at this pixel
    // ratio, from one decoding of the file that is then let go.
    static QHash<QPair<int, qreal>, QImage> drawn;
    const QPair<int, qreal> key(size, dpr);
    if (!drawn.contains(key)) {
        const QImage source = takeDecoded();
        drawn.insert(key, drawRounded(source, size, dpr).toImage());
        for (const int other : std::as_const(sizesInUse()))
            if (!drawn.contains({other, dpr}))
                drawn.insert({other, dpr}, drawRounded(source, other, dpr).toImage());
    }
    return QPixmap::fromImage(drawn.value(key));
}

void ApprovedNotebookLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, rounded(size_, devicePixelRatioF()));
}
