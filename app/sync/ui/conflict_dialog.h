#pragma once

#include "sync/sync_records.h"

#include <QDialog>

// "Changed on two devices": this device's version and the other one side by side, and a button for each.
// Modal; a click outside does not close it; closing it without a choice keeps this device's version.
class ConflictDialog final : public QDialog {
    Q_OBJECT
public:
    enum Answer { KeepMine = 1, KeepOther = 2 };

    ConflictDialog(const SyncConflict& conflict, bool isEnglish, QWidget* parent = nullptr);

    // true keeps this device's version: the filled button, Escape, or the window closed.
    static bool keepsMine(int result) { return result != KeepOther; }
};
