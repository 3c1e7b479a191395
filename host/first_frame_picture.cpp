#include "first_frame_picture.h"
#include "platform/picture_memory.h"

#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QLayout>
#include <QPointer>
#include <QWidget>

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
    if (window.layout())
        window.layout()->activate();
    // Drawing a hidden window lays its widgets out at their sizes first. What that laying out changes or defers
    // (a scroll bar that shows once its list has a height, a card that refits after its rows) arrives as posted
    // events, which the event loop would deliver before the window's first paint: so the window is laid out (by
    // drawing one pixel), those events are delivered, and then the frame is drawn.
    QImage pixel(1, 1, QImage::Format_RGB32);
    window.render(&pixel, QPoint(), QRegion(0, 0, 1, 1));
    QCoreApplication::sendPostedEvents();

    const qreal ratio = window.devicePixelRatioF();
    QImage frame = pictureOnLargePages((QSizeF(window.size()) * ratio).toSize(), QImage::Format_RGB32);
    frame.setDevicePixelRatio(ratio);
    window.render(&frame);
    for (const QPointer<QGraphicsEffect>& effect : switchedOff)
        if (effect)
            effect->setEnabled(true);
    return frame;
}
