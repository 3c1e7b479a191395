/*
 * Paints installment plans as fixed-size cards and sets them in one row that scrolls sideways. The
 * section builder turns each plan into finished texts, a progress fraction and a state, so a card
 * has no link to the notebook and must be built again to show a change. The state picks the accent
 * colour used for the outline, tint and progress bar. A click passes on only the plan's id.
 */
#include "wallet/ui/plan_boxes.h"

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/palette.h"
#include "wallet/ui/plan_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace wallet::ui {

QColor planStateColor(PlanState state) {
    switch (state) {
    case PlanState::FullyPaid:
        return {palette::success};
    case PlanState::Overdue:
        return {palette::red600};
    // Leaves the switch for the shared return, which also covers a value outside the enumerators.
    case PlanState::Open:
        break;
    }
    return {palette::amberDeep};
}

PlanBox::PlanBox(Content content, const QColor& ink, QWidget* parent)
    : ClickableCard(parent), content_(std::move(content)), ink_(ink) {
    setObjectName(QStringLiteral("planBox"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(content_.title);
    setFixedSize(sizeHint());
}

void PlanBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = planStateColor(content_.state);
    const bool overdue = content_.state == PlanState::Overdue;
    // The paper's brightness is inferred from the ink: light ink, above the middle of the 0 to 255
    // range, means the page is dark and the card needs the dark fill.
    const bool darkPaper = ink_.lightness() > 128;

    QColor fill = darkPaper ? palette::darkCard : palette::cardPaper;
    QColor tint = accent;
    // The accent is laid translucently over the card fill in a second pass; hovering only raises
    // its alpha from 30 to 46.
    tint.setAlpha(hovered_ ? 46 : 30);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 12, 12);
    p.setBrush(tint);
    // Keyboard focus replaces the accent in the outline but not its width, so an overdue card
    // keeps its thicker border while focused.
    p.setPen(QPen(hasFocus() ? palette::brown : accent, overdue ? 2.6 : 1.2));
    p.drawRoundedRect(box, 12, 12);

    const QRect r = rect().adjusted(12, 9, -12, -9);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(font().pointSizeF() * 1.08);
    p.setFont(titleFont);
    p.setPen(ink_);
    const QRect titleRect(r.left(), r.top(), r.width(), 22);
    p.drawText(titleRect, start, QFontMetrics(titleFont).elidedText(content_.title, Qt::ElideRight, r.width()));

    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.86);
    p.setFont(small);
    QColor dim = ink_;
    dim.setAlphaF(0.75);
    p.setPen(dim);
    // QRect::bottom() is top + height - 1: the title starts at 9 and ends at 30, so the summary
    // starts at 34.
    const QRect summaryRect(r.left(), titleRect.bottom() + 4, r.width(), 18);
    p.drawText(summaryRect, start, QFontMetrics(small).elidedText(content_.summary, Qt::ElideRight, r.width()));

    // Progress bar, filled from the start side.
    const QRectF bar(r.left(), summaryRect.bottom() + 8, r.width(), 7);
    QColor track = accent;
    track.setAlpha(50);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(bar, 3.5, 3.5);
    // Clamping keeps the filled part inside the track: on a bar 200 wide, 0.25 fills 50 and 1.2
    // fills 200. At zero nothing is drawn.
    const double filled = std::clamp(content_.progress, 0.0, 1.0) * bar.width();
    if (filled > 0) {
        const QRectF done = rtl ? QRectF(bar.right() - filled, bar.top(), filled, bar.height())
                                : QRectF(bar.left(), bar.top(), filled, bar.height());
        p.setBrush(accent);
        p.drawRoundedRect(done, 3.5, 3.5);
    }

    QFont stateFont = small;
    stateFont.setWeight(QFont::DemiBold);
    p.setFont(stateFont);
    p.setPen(content_.state == PlanState::Open ? accent.darker(135) : accent);
    const QRect stateRect(r.left(), int(bar.bottom()) + 6, r.width(), 18);
    p.drawText(stateRect, start, QFontMetrics(stateFont).elidedText(content_.stateLine, Qt::ElideRight, r.width()));
}

QWidget* makeInstallmentsSection(TarnwickScreenState& state, const QColor& ink, QWidget* parent) {
    const NotebookData& data = state.data();
    // Without plans there is no section at all, so the caller must be ready for null.
    if (data.installments.empty())
        return nullptr;
    const bool en = state.isEnglish();
    // Read once, so all cards are judged against the same day; a section that stays up past
    // midnight keeps the old states until it is rebuilt.
    const QDate today = state.now.date();

    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("installmentsSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* heading = new QLabel(pick(en, QStringLiteral("📅 أقساطي:"), QStringLiteral("📅 My Installments:")), section);
    heading->setObjectName(QStringLiteral("installmentsHeading"));
    heading->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(ink.name()));
    column->addWidget(heading);

    auto* scroll = new QScrollArea(section);
    scroll->setObjectName(QStringLiteral("installmentsRow"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* row = new QWidget;
    auto* boxes = new QHBoxLayout(row);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(10);
    for (const auto& plan : data.installments) {
        PlanBox::Content content{plan->title, planBoxSummary(data, *plan).in(en), planStateLine(*plan, today).in(en),
                                 planProgress(*plan), planState(*plan, today)};
        auto* box = new PlanBox(std::move(content), ink, row);
        // The id is copied for the click handler, as the plan may be gone by then. The section is
        // the connection's context, so the handler ends with it, but the state is captured by
        // reference and must outlive the section.
        const QString id = plan->id;
        QObject::connect(box, &ClickableCard::clicked, section,
                         [&state, section, id](const QPoint&) { showPlanDetails(state, section, id); });
        boxes->addWidget(box);
    }
    // The row widget is stretched to the viewport's width; this spacer takes up the spare room so
    // that a few cards stay together at the start side.
    boxes->addStretch(1);
    scroll->setWidget(row);
    // Room for the boxes and, below them, the sideways scroll bar when they do not fit.
    scroll->setFixedHeight(PlanBox::kSize.height() + scroll->horizontalScrollBar()->sizeHint().height() + 4);
    column->addWidget(scroll);
    return section;
}

} // namespace wallet::ui
