/*
 * Builds the two dialogs of an update: an offer that ends in accept or reject, and a progress card
 * that shows how far the download has come. Neither one downloads anything; the offer only reports
 * the choice through its result, and the progress card shows whatever fraction its owner passes to
 * setFraction.
 */
#include "shell/ui/update_dialogs.h"

#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/line_icons.h"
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

// The small brown line under the offer.
QLabel* smallNote(const QString& text, QWidget* parent) {
    QLabel* label = bodyText(text, parent);
    label->setFont(sizedFont(label->font(), 12));
    label->setStyleSheet(paletteSheet(QStringLiteral("color: @brown500;")));
    return label;
}

} // namespace

// The texts are picked for one language here, so a dialog that is already open keeps its language
// if the notebook's changes.
UpdateOfferDialog::UpdateOfferDialog(QWidget* host, const UpdateInfo& info, bool english)
    : PaperDialog(host, textDirection(english)) {
    setObjectName(QStringLiteral("updateOfferDialog"));
    setTitle(lineIconPixmap(LineIcon::Sync, palette::brown, 24), texts::offerTitle().in(english));
    auto* column = new QWidget;
    column->setFixedWidth(cardWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(
        named(bodyText(texts::offerLine(info.version, updates::runningVersion()).in(english), column, true),
              QStringLiteral("offerLine")));
    const QString notes = english ? info.notesEn : info.notesAr;
    // An update without notes in the chosen language gets no notes label, so no empty gap is left
    // between the offer line and the small note.
    if (!notes.isEmpty()) {
        layout->addWidget(named(bodyText(notes, column), QStringLiteral("offerNotes")));
    }
    layout->addWidget(named(smallNote(texts::offerNote().in(english), column), QStringLiteral("offerNote")));
    body()->addWidget(column, 0, Qt::AlignHCenter);

    later_ = named(plainButton(texts::later().in(english), this), QStringLiteral("later"));
    update_ = named(filledButton(texts::updateNow().in(english), palette::brown, this), QStringLiteral("updateNow"));
    update_->setDefault(true);
    buttons()->addWidget(later_);
    buttons()->addWidget(update_);
    connect(later_, &QPushButton::clicked, this, &PaperDialog::reject);
    connect(update_, &QPushButton::clicked, this, &PaperDialog::accept);
}

UpdateProgressDialog::UpdateProgressDialog(QWidget* host, bool english) : PaperDialog(host, textDirection(english)) {
    setObjectName(QStringLiteral("updateProgressDialog"));
    setTitle({}, texts::progressTitle().in(english));
    auto* column = new QWidget;
    column->setFixedWidth(barWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    bar_ = new QProgressBar(column);
    bar_->setObjectName(QStringLiteral("updateProgress"));
    // The bar's own text is off because the label below shows the percentage.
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
    // Starts in the moving state, before any progress has been reported.
    setFraction(0.0);
}

void UpdateProgressDialog::setFraction(double fraction) {
    // Keeps odd input in range: -0.2 becomes 0 and shows the moving bar, 1.3 becomes 1 and shows a
    // full one.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == 0.0) {
        bar_->setRange(0, 0); // runs without a known value
    } else {
        // The range has to be set again after the 0 to 0 state, or the bar would go on running
        // without a value. It counts in thousandths, so 0.374 sets 374.
        bar_->setRange(0, 1000);
        bar_->setValue(qRound(fraction * 1000.0));
    }
    percent_->setText(texts::percentText(fraction));
}

// The base class handler is left out on purpose of this override, and accepting the event keeps
// the press from passing on to the parent widget.
void UpdateProgressDialog::mousePressEvent(QMouseEvent* event) {
    event->accept(); // a tap beside the card does not close it
}

// Swallows each key press that reaches the dialog, Enter as well as Escape, so the owner has to
// close it from code.
void UpdateProgressDialog::keyPressEvent(QKeyEvent* event) {
    event->accept(); // nor does Escape: the download ends it
}
