#include "platform/first_frame_backdrop.h"

// Windows shows a window once its first WM_PAINT was answered: nothing to put in place beforehand.
namespace first_frame_backdrop {

bool set(QWidget&, const QImage&) {
    return false;
}

void clear(QWidget&) {}

} // namespace first_frame_backdrop
