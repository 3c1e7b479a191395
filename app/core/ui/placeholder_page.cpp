/*
 * Fills the whole widget with one colour and draws a fixed text centred over it, afresh at each
 * paint event.
 */
#include "core/ui/placeholder_page.h"

#include <QPainter>

PlaceholderPage::PlaceholderPage(QWidget* parent) : QWidget(parent) {}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEC, 0xE7, 0xDC));
    QFont f = font();
    f.setPointSize(28);
    p.setFont(f);
    p.setPen(QColor(0x5D, 0x40, 0x37));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Velmora AI"));
}
