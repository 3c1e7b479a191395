#pragma once

#include "core/ui/paper_dialog.h"

struct UpdateInfo;
class QLabel;
class QProgressBar;
class QPushButton;

// The offer of a newer version: what is offered, what the user has, the release notes and what updating does.
// "Update now" accepts; "Later", Escape and a tap beside the card decline.
class UpdateOfferDialog final : public PaperDialog {
    Q_OBJECT
public:
    static constexpr int cardWidth = 420;
    UpdateOfferDialog(QWidget* host, const UpdateInfo& info, bool english);
    QPushButton* laterButton() const { return later_; }
    QPushButton* updateButton() const { return update_; }

private:
    QPushButton* later_;
    QPushButton* update_;
};

// The download's progress, which the user cannot dismiss: a bar that runs without a known value while nothing is
// known (fraction 0), then shows the fraction, with the percentage below it.
class UpdateProgressDialog final : public PaperDialog {
    Q_OBJECT
public:
    static constexpr int barWidth = 380;
    UpdateProgressDialog(QWidget* host, bool english);
    void setFraction(double fraction);
    QProgressBar* bar() const { return bar_; }
    QLabel* percent() const { return percent_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QProgressBar* bar_;
    QLabel* percent_;
};
