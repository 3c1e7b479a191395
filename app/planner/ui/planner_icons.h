#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

// The small icons of the planner pages that the frame's icon set does not have, drawn with the painter so they
// look alike on every system.
enum class PlannerIcon {
    Calendar,
    CalendarCheck,
    CalendarBusy,
    ListAdd,
    Send,
    Plus,
    CheckCircle,
    Undo,
    Repeat,
    ChevronDown,
    ChevronAlong,
    Clock
};

// ChevronAlong points along the reading direction: right in left-to-right text, left otherwise; Send too.
void paintPlannerIcon(QPainter& painter, PlannerIcon icon, const QRectF& box, const QColor& color,
                      Qt::LayoutDirection direction = Qt::LeftToRight);
QPixmap plannerIconPixmap(PlannerIcon icon, const QColor& color, int size, qreal devicePixelRatio = 2.0,
                          Qt::LayoutDirection direction = Qt::LeftToRight);
QIcon plannerIcon(PlannerIcon icon, const QColor& color, int size = 20);
