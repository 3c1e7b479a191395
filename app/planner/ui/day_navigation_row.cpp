/*
 * A row with a back button, the long date of a day and a forward button. Clicks are only passed on
 * as backRequested and forwardRequested; the row keeps no date and shows another day when its
 * owner calls setDay. That call also carries the language and paper, which decide the reading
 * direction, icons, tooltips and colour.
 */
#include "planner/ui/day_navigation_row.h"

#include "core/bilingual.h"
#include "core/ui/line_icons.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"
#include "planner/date_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

DayNavigationRow::DayNavigationRow(QWidget* parent)
    : QWidget(parent), back_(new QToolButton(this)), date_(new QLabel(this)), forward_(new QToolButton(this)) {
    setObjectName(QStringLiteral("dayNavigation"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QToolButton* b : {back_, forward_}) {
        b->setAutoRaise(true);
        b->setFixedSize(28, 28); // the row shares the schedule's 60-px head with the title
        b->setIconSize(QSize(18, 18));
        b->setCursor(Qt::PointingHandCursor);
        // The radius of 14 is half the 28-px button, so the hover tint is a circle.
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 14px; }"
                                        "QToolButton:hover { background: rgba(141,110,99,0.18); }"));
    }
    back_->setObjectName(QStringLiteral("dayBack"));
    forward_->setObjectName(QStringLiteral("dayForward"));
    date_->setObjectName(QStringLiteral("dayTitle"));
    date_->setFont(sizedFont(font(), 14, QFont::Bold));
    row->addWidget(back_);
    row->addWidget(date_);
    row->addWidget(forward_);
    // The stretch takes the spare width, which keeps the three widgets together at the reading
    // start.
    row->addStretch(1);
    connect(back_, &QToolButton::clicked, this, &DayNavigationRow::backRequested);
    connect(forward_, &QToolButton::clicked, this, &DayNavigationRow::forwardRequested);
}

void DayNavigationRow::setDay(const QDate& day, bool english, bool darkPaper) {
    // The flags are compared as 0 or 1, so the initial -1 matches neither and the first call fills
    // in the icons and tooltips the constructor left unset.
    if (drawnEnglish_ != int(english) || drawnDark_ != int(darkPaper)) {
        drawnEnglish_ = int(english);
        drawnDark_ = int(darkPaper);
        // Mirrors the layout, so the widgets change sides without being added again.
        setLayoutDirection(textDirection(english));
        const QColor brown = darkPaper ? palette::brown100 : palette::brown;
        // Back is first in reading order and points to the reading start.
        back_->setIcon(lineIconIcon(english ? LineIcon::ChevronLeft : LineIcon::ChevronRight, brown, 18));
        forward_->setIcon(lineIconIcon(english ? LineIcon::ChevronRight : LineIcon::ChevronLeft, brown, 18));
        back_->setToolTip(pick(english, QStringLiteral("اليوم السابق"), QStringLiteral("Previous day")));
        forward_->setToolTip(pick(english, QStringLiteral("اليوم التالي"), QStringLiteral("Next day")));
        setStyleSheetIfChanged(date_, QStringLiteral("color: %1;").arg(brown.name()));
    }
    date_->setText(planner::formatFullDate(day, english));
}

// Empty until the first setDay, since the constructor gives the label no text.
QString DayNavigationRow::dateText() const {
    return date_->text();
}
