#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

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
QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon lineIconIcon(LineIcon icon, const QColor& color, int size = 20);
