#pragma once

#include <QImage>
#include <QSize>

// A picture the size of a window, drawn once and at once (the first frame): a few megabytes that an ordinary image
// gets as 4 KiB pages, one fault each as the drawing first touches them, which the system serves far more slowly
// than the drawing itself. This one's pixels lie on large pages (2 MiB, transparent huge pages on Linux), put in
// place before it is returned. Elsewhere, or when the system refuses, it is an ordinary image. Its content is
// undefined, as an ordinary QImage's; copies share the pixels, which live until the last copy goes.
QImage pictureOnLargePages(QSize size, QImage::Format format);
