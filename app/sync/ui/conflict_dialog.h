#pragma once

#include "core/ui/paper_dialog.h"
#include "sync/sync_records.h"

// "Changed on two devices": this device's version and the other one, each summed up in a line, then the fields
// both devices changed side by side (this device's value and the other one's), and a button for each version.
// A tap beside the card does not close it; Escape closes it without a choice, which keeps this device's version.
class ConflictDialog final : public PaperDialog {
    Q_OBJECT
public:
    ConflictDialog(const SyncConflict& conflict, bool isEnglish, QWidget* host);

    // true unless "Keep the other one" was pressed.
    bool keepsMine() const { return keepMine_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool keepMine_ = true;
};
