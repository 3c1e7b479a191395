#include "shell/ui/update_dialogs.h"

#include "core/ui/palette.h"
#include "core/ui/ui_metrics.h"
#include "updates/update_info.h"
#include "updates/update_texts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace texts = updates::texts;

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

UpdateOfferDialog::UpdateOfferDialog(QWidget* host, const UpdateInfo& info, bool english)
    : PaperDialog(host, english ? Qt::LeftToRight : Qt::RightToLeft) {
    setObjectName(QStringLiteral("updateOfferDialog"));
    setTitle({}, QStringLiteral("🔄 ") + texts::offerTitle().in(english));
    auto* column = new QWidget;
    column->setFixedWidth(cardWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel* line = wrapped(texts::offerLine(info.version, updates::runningVersion()).in(english), column);
    line->setObjectName(QStringLiteral("offerLine"));
    line->setFont(sizedFont(font(), 15, QFont::Bold));
    line->setStyleSheet(paletteSheet(QStringLiteral("color: @paperInk;")));
    layout->addWidget(line);
    const QString notes = english ? info.notesEn : info.notesAr;
    if (!notes.isEmpty()) {
        QLabel* notesLabel = wrapped(notes, column);
        notesLabel->setObjectName(QStringLiteral("offerNotes"));
        notesLabel->setStyleSheet(paletteSheet(QStringLiteral("color: @bodyInk;")));
        layout->addWidget(notesLabel);
    }
    QLabel* note = wrapped(texts::offerNote().in(english), column);
    note->setObjectName(QStringLiteral("offerNote"));
    note->setFont(sizedFont(font(), 12));
    note->setStyleSheet(paletteSheet(QStringLiteral("color: @brown500;")));
    layout->addWidget(note);
    body()->addWidget(column, 0, Qt::AlignHCenter);

    later_ = new QPushButton(texts::later().in(english), this);
    later_->setObjectName(QStringLiteral("later"));
    later_->setStyleSheet(
        paletteSheet(QStringLiteral("QPushButton { background: transparent; color: @brown; border: none;"
                                    " padding: 8px 14px; font-weight: 600; }"
                                    "QPushButton:focus { border: 2px solid @brown500; border-radius: 8px; }")));
    update_ = new QPushButton(texts::updateNow().in(english), this);
    update_->setObjectName(QStringLiteral("updateNow"));
    update_->setDefault(true);
    update_->setStyleSheet(paletteSheet(QStringLiteral("QPushButton { background: @brown; color: @white; border: none;"
                                                       " border-radius: 10px; padding: 9px 20px; font-weight: 600; }"
                                                       "QPushButton:pressed { background: @darkBrown; }"
                                                       "QPushButton:focus { border: 2px solid @amber; }")));
    for (QPushButton* b : {later_, update_})
        b->setCursor(Qt::PointingHandCursor);
    buttons()->addWidget(later_);
    buttons()->addWidget(update_);
    connect(later_, &QPushButton::clicked, this, &PaperDialog::reject);
    connect(update_, &QPushButton::clicked, this, &PaperDialog::accept);
}

UpdateProgressDialog::UpdateProgressDialog(QWidget* host, bool english)
    : PaperDialog(host, english ? Qt::LeftToRight : Qt::RightToLeft) {
    setObjectName(QStringLiteral("updateProgressDialog"));
    setTitle({}, texts::progressTitle().in(english));
    auto* column = new QWidget;
    column->setFixedWidth(barWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    bar_ = new QProgressBar(column);
    bar_->setObjectName(QStringLiteral("updateProgress"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(10);
    bar_->setStyleSheet(
        paletteSheet(QStringLiteral("QProgressBar { background: @brown50; border: none; border-radius: 5px; }"
                                    "QProgressBar::chunk { background: @brown; border-radius: 5px; }")));
    percent_ = new QLabel(column);
    percent_->setObjectName(QStringLiteral("updatePercent"));
    percent_->setAlignment(Qt::AlignCenter);
    percent_->setStyleSheet(paletteSheet(QStringLiteral("color: @brown; font-weight: 600;")));
    layout->addWidget(bar_);
    layout->addWidget(percent_);
    body()->addWidget(column, 0, Qt::AlignHCenter);
    setFraction(0.0);
}

void UpdateProgressDialog::setFraction(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == 0.0) {
        bar_->setRange(0, 0); // runs without a known value
    } else {
        bar_->setRange(0, 1000);
        bar_->setValue(qRound(fraction * 1000.0));
    }
    percent_->setText(texts::percentText(fraction));
}

void UpdateProgressDialog::mousePressEvent(QMouseEvent* event) {
    event->accept(); // a tap beside the card does not close it
}

void UpdateProgressDialog::keyPressEvent(QKeyEvent* event) {
    event->accept(); // nor does Escape: the download ends it
}
