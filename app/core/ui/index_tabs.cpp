/*
 * Draws two vertical tabs and reports which one the user picks. A click or key press only emits a
 * signal, which the column passes on as tabChosen(0) or tabChosen(1); the highlight moves when
 * setSelectedIndex is called. That call gives each tab its state and may start an animation whose
 * ticks change width_, the value painting uses for the tab's body and text. The widget's own size
 * stays fixed, so animating needs repaints but no new layout.
 */
#include "core/ui/index_tabs.h"

#include "core/bilingual.h"
#include "core/ui/palette.h"
#include "core/ui/row_pieces.h"
#include "core/ui/ui_metrics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <vector>

namespace {
constexpr int kShadowRoom = 6; // space to the right of the widest tab for its shadow
}

IndexTab::IndexTab(const QColor& color, QWidget* parent)
    : QWidget(parent), color_(color), animation_(new QVariantAnimation(this)) {
    // Sized for the selected width even at rest, so the clickable area is 50 wide while a resting
    // tab draws 36.
    setFixedSize(selectedWidth + kShadowRoom, tabHeight);
    setCursor(Qt::PointingHandCursor);
    // Tab alone gives focus, so a mouse click does not bring up the amber outline.
    setFocusPolicy(Qt::TabFocus);
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        width_ = v.toInt();
        update();
    });
}

void IndexTab::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    setAccessibleName(title);
    update();
}

void IndexTab::setSelected(bool selected, bool animate) {
    // A repeated call still passes while the animation runs, so animate = false can finish it at
    // once.
    if (selected == selected_ && animation_->state() != QAbstractAnimation::Running)
        return;
    selected_ = selected;
    const int target = selected ? selectedWidth : restingWidth;
    animation_->stop();
    if (!animate || width_ == target) {
        width_ = target;
        update();
        return;
    }
    // Starting from the drawn width avoids a jump: a tab deselected while at 40 shrinks from 40 to
    // 36.
    animation_->setStartValue(width_);
    animation_->setEndValue(target);
    animation_->start();
}

void IndexTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tab starts under the notebook's edge (x = -10) so only its rounded right end shows.
    const QRectF body(-10, 0, width_ + 10, tabHeight);
    QPainterPath shape;
    shape.addRoundedRect(body, 10, 10);

    const int layers = selected_ ? 5 : 3;
    std::vector<QPainterPath> shadows;
    // The layers overlap, so the shadow is darkest beside the tab. The farthest of 5 shifts 3
    // right, to 47, inside the 50 available.
    for (int i = layers; i > 0; --i) {
        shadows.emplace_back();
        shadows.back().addRoundedRect(body.translated(i * 0.6, i * 0.8), 10, 10);
    }
    fillInRowPieces(p, QRectF(rect()), [&] {
        for (const QPainterPath& shadow : shadows)
            p.fillPath(shadow, QColor(0, 0, 0, selected_ ? 12 : 8));
        p.fillPath(shape, color_);
    });
    p.setPen(hasFocus() ? QPen(palette::amber, 1.5) : QPen(QColor(0, 0, 0, 30), 1));
    p.drawPath(shape);

    QFont f = font();
    f.setPointSizeF(pixelsToPoints(14.5));
    f.setWeight(selected_ ? QFont::Bold : QFont::DemiBold);
    p.setFont(f);
    p.setPen(palette::paperInk);
    // A quarter turn clockwise: the text runs from top to bottom.
    p.translate(width_ / 2.0, tabHeight / 2.0);
    p.rotate(90);
    // After the turn x runs down the tab, so the text box is tabHeight long and width_ across,
    // centred on the origin.
    p.drawText(QRectF(-tabHeight / 2.0, -width_ / 2.0, tabHeight, width_), Qt::AlignCenter, title_);
}

void IndexTab::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the tab before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void IndexTab::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        emit clicked();
    else
        QWidget::keyPressEvent(event);
}

IndexTabsColumn::IndexTabsColumn(QWidget* parent)
    : QWidget(parent), planner_(new IndexTab(palette::cream, this)), wallet_(new IndexTab(palette::sage, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16); // 8 below the first tab and 8 above the second
    layout->addStretch(1);
    layout->addWidget(planner_);
    layout->addWidget(wallet_);
    layout->addStretch(1);
    setFixedWidth(IndexTab::selectedWidth + kShadowRoom);
    connect(planner_, &IndexTab::clicked, this, [this] { emit tabChosen(0); });
    connect(wallet_, &IndexTab::clicked, this, [this] { emit tabChosen(1); });
    setEnglish(false);
    setSelectedIndex(0, false);
}

void IndexTabsColumn::setEnglish(bool english) {
    planner_->setTitle(pick(english, QStringLiteral("المفكرة"), QStringLiteral("Planner")));
    wallet_->setTitle(pick(english, QStringLiteral("المحفظة"), QStringLiteral("Wallet")));
}

void IndexTabsColumn::setSelectedIndex(int index, bool animate) {
    // Any index other than 1 selects the first tab, so exactly one is selected.
    planner_->setSelected(index != 1, animate);
    wallet_->setSelected(index == 1, animate);
}
