#include "platform/picture_memory.h"

// Large pages on Windows need a privilege users do not hold: an ordinary image.
QImage pictureOnLargePages(QSize size, QImage::Format format) {
    return QImage(size, format);
}
