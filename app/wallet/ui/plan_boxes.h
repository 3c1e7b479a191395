#pragma once

#include "wallet/installments.h"
#include "wallet/ui/wallet_cards.h"

#include <QColor>
#include <QString>

class QWidget;
class TarnwickScreenState;

// The "My Installments" part of the wallet spread: one box per plan in a row that scrolls sideways, each showing
// the plan's state (open amber, overdue red with a thicker border, fully paid green), its progress and its next
// due date. A tap opens the plan's details.
namespace wallet::ui {

// The colour of a plan's state, shared by the boxes and the details.
QColor planStateColor(PlanState state);

class PlanBox final : public ClickableCard {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString summary;   // "Paid 1 of 3 • Left 200.00 $"
        QString stateLine; // "Next: 1/5/2026"
        double progress = 0;
        PlanState state = PlanState::Open;
    };
    PlanBox(Content content, const QColor& ink, QWidget* parent);
    static constexpr QSize kSize{236, 112};
    QSize sizeHint() const override { return kSize; }
    const Content& content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content content_;
    QColor ink_;
};

// The heading and the row of plan boxes, or null when there are no plans. Today is the screen's live clock.
QWidget* makeInstallmentsSection(TarnwickScreenState& state, const QColor& ink, QWidget* parent);

} // namespace wallet::ui
