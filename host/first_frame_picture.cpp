#include "first_frame_picture.h"
#include "platform/picture_memory.h"

#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <future>
#include <vector>

QImage firstFramePicture(QWidget& window) {
    std::vector<QPointer<QGraphicsEffect>> switchedOff;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        QGraphicsEffect* effect = widget->graphicsEffect();
        if (effect && effect->isEnabled()) {
            effect->setEnabled(false);
            switchedOff.emplace_back(effect);
        }
    }
    // The picture's memory comes from the system as fresh pages, which it clears as they are put in place (a few
    // megabytes: milliseconds on a busy machine). That is done on a thread of its own while the window is laid out
    // below; the window's size is its size before laying out, which laying out leaves unless the window is smaller
    // than its content needs, and then the picture is made again at the new size.
    const auto pictureSize = [&window] { return (QSizeF(window.size()) * window.devicePixelRatioF()).toSize(); };
    std::future<QImage> memory =
        std::async(std::launch::async, pictureOnLargePages, pictureSize(), QImage::Format_RGB32);
    if (window.layout())
        window.layout()->activate();
    // Drawing a hidden window lays its widgets out at their sizes first. What that laying out changes or defers
    // (a scroll bar that shows once its list has a height, a card that refits after its rows) arrives as posted
    // events, which the event loop would deliver before the window's first paint: so the window is laid out (by
    // drawing one pixel), those events are delivered, and then the frame is drawn.
    QImage pixel(1, 1, QImage::Format_RGB32);
    window.render(&pixel, QPoint(), QRegion(0, 0, 1, 1));
    QCoreApplication::sendPostedEvents();

    QImage frame = memory.get();
    if (frame.size() != pictureSize())
        frame = pictureOnLargePages(pictureSize(), QImage::Format_RGB32);
    frame.setDevicePixelRatio(window.devicePixelRatioF());
    window.render(&frame);
    for (const QPointer<QGraphicsEffect>& effect : switchedOff)
        if (effect)
            effect->setEnabled(true);
    return frame;
}
