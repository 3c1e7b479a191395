#pragma once

#include "core/ui/pictures_ahead.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <vector>

class QPainter;
class QRectF;

// The few line icons of the notebook, drawn with the painter so they look alike on every system.
enum class LineIcon {
    Menu,
    Globe,
    Clock,
    Sun,
    Moon,
    Minimize,
    Maximize,
    Restore,
    Close,
    Edit,
    Delete,
    Warning,
    ChevronLeft,
    ChevronRight,
    Book,
    Wallet,
    Settings,
    Person,
    Logout,
    Login,
    PersonAdd,
    Power,
    Sparkle,
    PaperClip,
    Translate,
    Trash,
    Sync,
};

void paintLineIcon(QPainter& painter, LineIcon icon, const QRectF& box, const QColor& color);
// Drawn, or taken from the pictures drawn ahead (pictures_ahead.h) when these were among them, neither waiting for
// the thread: a pixmap the thread has not drawn yet is drawn in place, and an icon whose looks were drawn ahead
// claims them and takes them when it is first painted or measured. Either looks and answers as drawn at once.
QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon lineIconIcon(LineIcon icon, const QColor& color, int size = 20);
// What lineIconPixmap, and lineIconIcon (both its looks), draw with these arguments, to draw ahead.
pictures_ahead::Picture lineIconPictureAhead(LineIcon icon, const QColor& color, int size,
                                             qreal devicePixelRatio = 2.0);
void addLineIconIconAhead(std::vector<pictures_ahead::Picture>& pictures, LineIcon icon, const QColor& color,
                          int size = 20);
