#include "platform/first_frame_backdrop.h"

#include <QSize>

// Windows shows a window once its first WM_PAINT was answered: nothing to put in place beforehand.
namespace first_frame_backdrop {

void prepare(QWidget&, QSize) {}

bool set(QWidget&, const QImage&) {
    return false;
}

void clear(QWidget&) {}

} // namespace first_frame_backdrop
