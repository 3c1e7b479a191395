#pragma once

class QImage;
class QSize;
class QWidget;

// A picture of the window's first frame that the window shows from the moment it is mapped, before the
// program's own first paint has reached it, so the window never appears blank or black.
//
// On X11 the picture becomes the native window's background: the X server draws it itself when it maps the
// window, in the same instant. Once the program has painted the window, clear() sets the background back to
// none (the program paints every pixel; a stale picture must not come back when part of the window is exposed
// later). Elsewhere (Wayland, Windows) both do nothing: those systems show a window only once it was painted.
namespace first_frame_backdrop {

// Starts the X server's part ahead, while the frame is still being drawn: the native window, and a picture of
// size (device pixels) with its memory already written once, so that set() then only sends the pixels. The
// server works on its own meanwhile; nothing waits for it here. Harmless where there is no picture to set.
void prepare(QWidget& window, QSize size);
// Makes frame (the window's size in device pixels) the background of the window's native window, creating
// that window if needed (and the picture, when none of frame's size was prepared). Returns whether the picture
// is in place.
bool set(QWidget& window, const QImage& frame);
// Back to no background, and the picture freed. Harmless when none is set.
void clear(QWidget& window);

} // namespace first_frame_backdrop
