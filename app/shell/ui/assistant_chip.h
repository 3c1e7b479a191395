#pragma once

#include <QPushButton>

class TarnwickScreenState;

// The header chip "Ask Free Gemini", shown while the AI assistant is switched on: copies the summary of the shown
// day for pasting into the free web assistant.
class AssistantChip final : public QPushButton {
    Q_OBJECT
public:
    AssistantChip(TarnwickScreenState& state, QWidget* parent = nullptr);

private:
    void refresh();
    TarnwickScreenState& state_;
};

// Puts the summary of the shown day on the clipboard as plain text and says where to paste it.
void copySummaryForFreeGemini(QWidget* context, TarnwickScreenState& state);
