/*
 * Keeps the header chip in step with the screen state and turns a click into a copied summary.
 * Each state change runs refresh, which sets both the text and the visibility, so the chip needs
 * no signal of its own for the language or the AI switch. The copying is a free function that
 * needs only a widget and the state.
 */
#include "shell/ui/assistant_chip.h"

#include "core/deployment.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/notice_bar.h"
#include "core/ui/palette.h"
#include "core/ui/ui_metrics.h"
#include "settings/assistant_summary.h"

#include <QClipboard>
#include <QGuiApplication>

AssistantChip::AssistantChip(TarnwickScreenState& state, QWidget* parent) : QPushButton(parent), state_(state) {
    setObjectName(QStringLiteral("assistantChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(sizedFont(font(), 13, QFont::DemiBold));
    setStyleSheet(paletteSheet(QStringLiteral(
        "#assistantChip { background: @amber50; color: @brown; border: 1px solid @amber; border-radius: 14px;"
        " padding: 4px 12px; }"
        "#assistantChip:hover { background: @amber100; }"
        "#assistantChip:pressed { background: @paleAmber; }"
        "#assistantChip:focus { border: 2px solid @brown500; }")));
    // The notice is given the chip's whole window as its context, not the small chip.
    connect(this, &QPushButton::clicked, this, [this] { copySummaryForFreeGemini(window(), state_); });
    connect(&state_, &TarnwickScreenState::changed, this, &AssistantChip::refresh);
    // Sets the first text and visibility, before any change has been signalled.
    refresh();
}

void AssistantChip::refresh() {
    const bool english = state_.isEnglish();
    // The amber sparkle leads in both languages; the chip keeps the header's left-to-right order.
    const QString text = QStringLiteral("✨ ") + settings::assistantChipText().in(english);
    if (this->text() != text)
        setText(text);
    // A hidden chip stays connected, so switching the assistant on brings it back.
    setVisible(state_.data().aiEnabled);
}

void copySummaryForFreeGemini(QWidget* context, TarnwickScreenState& state) {
    const bool english = state.isEnglish();
    QGuiApplication::clipboard()->setText(settings::assistantSummary(state.data(), state.selectedDate.date(), english));
    NoticeBar::show(context, settings::summaryCopiedMessage(deployment::assistantUrl()).in(english), NoticeTone::Plain,
                    state.dir(), settings::kSummaryCopiedMessageMs);
}
