#pragma once

#include "updates/update_checks.h"
#include "updates/update_install.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class TarnwickScreenState;
class UpdateProgressDialog;

// The notebook screen's side of self-update: the scheduled checks, the offer dialog, and the installation with
// its progress dialog. Lives as a child of the screen widget and goes with it; work that finishes after the
// screen went does nothing further.
class ScreenUpdates final : public QObject {
    Q_OBJECT
public:
    ScreenUpdates(QWidget* screen, TarnwickScreenState& state, updates::UpdateChecks::Check check);

    updates::UpdateChecks& checks() const { return *checks_; }
    // Where the installer is saved and whose signature it must carry (tests point these elsewhere).
    QString folder;
    QString signer;

    // Shows the offer; "Update now" installs.
    void offer(const UpdateInfo& info);
    // Downloads, verifies and starts the installer behind the progress dialog, then asks the host to quit. A
    // failure closes the dialog, offers the version again at the next check and tells the user.
    QCoro::Task<void> install(UpdateInfo info);

    UpdateProgressDialog* progressDialog() const;

private:
    QPointer<QWidget> screen_;
    TarnwickScreenState& state_;
    updates::UpdateChecks* checks_;
    QPointer<UpdateProgressDialog> progress_;
};

// Every notebook screen checks for updates while it is shown: 8 seconds after it starts, then every 6 hours.
void installUpdateFrameHook();
