/*
 * Draws the strip where an appointment is typed and given a date, time and level. The controls
 * report clicks and text through their signals but decide nothing: a clicked dot or chip looks the
 * same until the owner passes the new values to setLook. That call either updates the texts and
 * the level or, when language, darkness or ink differ, restyles the whole strip. In the dots,
 * dotRect gives the cells for painting, clicks and tooltips alike.
 */
#include "planner/ui/schedule_quick_bar.h"

#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"
#include "planner/appointments.h"
#include "planner/ui/planner_icons.h"
#include "planner/ui/schedule_hour_list.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

LevelDots::LevelDots(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("levelDots"));
    // Three cells of 22 make 66 across; the height of 30 is a cell of 22 with 4 above and below,
    // matching dotRect.
    setFixedSize(3 * 22, 30);
    setCursor(Qt::PointingHandCursor);
}

// Emits no signal, so showing a level taken from the state cannot come back as a click.
void LevelDots::setLevel(int level, bool english) {
    level_ = level;
    english_ = english;
    update();
}

QRect LevelDots::dotRect(int level) const {
    // Level order 0, 1, 2 along the reading direction.
    const int slot = layoutDirection() == Qt::RightToLeft ? 2 - level : level;
    return QRect(slot * 22, 4, 22, 22);
}

void LevelDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int level = 0; level < 3; ++level) {
        // The rectangle is converted first because an integer QRect rounds its centre: the first
        // cell gives (11, 15) here but (10, 14) without it.
        const QPointF centre = QRectF(dotRect(level)).center();
        const bool chosen = level == level_;
        // The chosen dot reaches 7.5 plus half the 1.5 ring, so 16.5 across, and stays inside its
        // cell of 22.
        const double radius = chosen ? 7.5 : 5.5;
        p.setBrush(levelColour(level));
        p.setPen(chosen ? QPen(QColor(0, 0, 0, int(0.54 * 255)), 1.5) : Qt::NoPen);
        p.drawEllipse(centre, radius, radius);
    }
}

void LevelDots::mouseReleaseEvent(QMouseEvent* event) {
    for (int level = 0; level < 3; ++level)
        if (dotRect(level).contains(event->position().toPoint())) {
            // The level itself is not changed here; the ring moves when setLevel is called.
            emit levelClicked(level);
            return;
        }
}

bool LevelDots::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (int level = 0; level < 3; ++level)
            if (dotRect(level).contains(help->pos())) {
                // Passing the dot's rectangle makes the tip vanish when the cursor leaves that
                // dot, so the next one can show its own name.
                QToolTip::showText(help->globalPos(), planner::levelName(level).in(english_), this, dotRect(level));
                return true;
            }
        // Between the cells and the edge an old tip is removed. Returning true keeps the base
        // class from handling the event as well.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

BarChip::BarChip(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(16, 16));
    setFont(sizedFont(font(), 12.5, QFont::DemiBold));
}

void BarChip::setLook(const QIcon& icon, const QString& text, bool dark) {
    setIcon(icon);
    setText(text);
    // The colours are filled in after paletteSheet has run over the template, so a palette name
    // used as a value needs its own pass through it.
    setStyleSheet(
        paletteSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid rgba(121,85,72,0.35);"
                                    " border-radius: 12px; padding: 3px 8px; }"
                                    "QToolButton:hover, QToolButton:focus { border-color: @brown500; }"))
            .arg(dark ? QStringLiteral("rgba(255,255,255,0.08)") : paletteSheet(QStringLiteral("@paleCream")),
                 dark ? paletteSheet(QStringLiteral("@brown100")) : paletteSheet(QStringLiteral("@brown"))));
}

QuickAppointmentBar::QuickAppointmentBar(QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this)), date_(new BarChip(this)), time_(new BarChip(this)),
      levels_(new LevelDots(this)), save_(new QToolButton(this)) {
    setObjectName(QStringLiteral("quickAppointmentBar"));
    setFixedHeight(50);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 4, 8, 4);
    layout->setSpacing(6);
    field_->setObjectName(QStringLiteral("quickAppointmentField"));
    field_->setFrame(false);
    field_->setFont(sizedFont(field_->font(), 14.5));
    layout->addWidget(field_, 1);
    date_->setObjectName(QStringLiteral("quickDateChip"));
    layout->addWidget(date_);
    time_->setObjectName(QStringLiteral("quickTimeChip"));
    time_->setLayoutDirection(Qt::LeftToRight); // the time reads left-to-right in both languages
    layout->addWidget(time_);
    layout->addWidget(levels_);
    save_->setObjectName(QStringLiteral("quickAppointmentSave"));
    save_->setAutoRaise(true);
    save_->setCursor(Qt::PointingHandCursor);
    save_->setIconSize(QSize(24, 24));
    layout->addWidget(save_);
}

void QuickAppointmentBar::setLook(bool english, bool dark, const QColor& ink, const QString& dateText,
                                  const QString& timeText, int level) {
    // The first call takes the long path because drawnEnglish_ is -1. Later calls with the same
    // look skip the icons and style sheets, which are costly to set on each change of date or
    // level.
    if (drawnEnglish_ == int(english) && dark_ == dark && drawnInk_ == ink) {
        date_->setText(dateText);
        time_->setText(timeText);
        levels_->setLevel(level, english);
        return;
    }
    drawnEnglish_ = int(english);
    drawnInk_ = ink;
    dark_ = dark;
    // The time chip has a direction of its own and does not follow this one.
    setLayoutDirection(textDirection(english));
    field_->setPlaceholderText(
        pick(english, QStringLiteral("اكتب تفاصيل الموعد..."), QStringLiteral("Enter appointment details...")));
    QColor hint = ink;
    hint.setAlphaF(0.45);
    QPalette pal = field_->palette();
    pal.setColor(QPalette::PlaceholderText, hint);
    pal.setColor(QPalette::Text, ink);
    field_->setPalette(pal);
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }").arg(ink.name()));
    const QColor iconColour = dark ? palette::brown100 : palette::brown;
    date_->setLook(plannerIcon(PlannerIcon::Calendar, iconColour, 16), dateText, dark);
    time_->setLook(plannerIcon(PlannerIcon::Clock, iconColour, 16), timeText, dark);
    levels_->setLayoutDirection(layoutDirection());
    levels_->setLevel(level, english);
    save_->setIcon(plannerIcon(PlannerIcon::CalendarCheck, iconColour, 24));
    save_->setToolTip(pick(english, QStringLiteral("تثبيت الموعد"), QStringLiteral("Save Appointment")));
    // The background depends on dark_, which is read in paintEvent, so the bar itself needs
    // repainting too.
    update();
}

void QuickAppointmentBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel of inset puts the 1 pixel outline wholly inside the widget instead of cutting
    // it in half at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(path, dark_ ? QColor(0, 0, 0, int(0.26 * 255)) : QColor(255, 255, 255, int(0.92 * 255)));
    p.setPen(QPen(palette::withAlpha(palette::brown500, 60), 1));
    p.drawPath(path);
}
