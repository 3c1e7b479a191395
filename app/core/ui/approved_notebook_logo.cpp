#include "core/ui/approved_notebook_logo.h"

#include "core/app_context.h"
#include "core/ui/palette.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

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

std::shared_future<QImage>& loading() {
    static std::shared_future<QImage> future;
    return future;
}

QPixmap drawRounded(int size, qreal dpr) {
    QPixmap out(QSize(size, size) * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), 0.22 * size, 0.22 * size);
    p.setClipPath(clip);
    const QImage& img = ApprovedNotebookLogo::image();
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
}

void ApprovedNotebookLogo::startLoading() {
    if (!loading().valid())
        loading() = std::async(std::launch::async, readLogo).share();
}

const QImage& ApprovedNotebookLogo::image() {
    static const QImage loaded = [] {
        startLoading();
        return loading().get();
    }();
    return loaded;
}

QPixmap ApprovedNotebookLogo::rounded(int size, qreal dpr) {
    // The header and the side menu repaint often: each size is drawn once (kept as images, which may outlive the
    // application object at exit).
    static QHash<QPair<int, qreal>, QImage> drawn;
    const QPair<int, qreal> key(size, dpr);
    auto it = drawn.constFind(key);
    if (it == drawn.constEnd())
        it = drawn.insert(key, drawRounded(size, dpr).toImage());
    return QPixmap::fromImage(*it);
}

void ApprovedNotebookLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, rounded(size_, devicePixelRatioF()));
}
