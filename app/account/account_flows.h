#pragma once

#include "account/account_rules.h"

#include <qcoro/qcorotask.h>

class VelmoraSync;

// The steps around the notebook's document when the account changes, without widgets: what happens before a
// new notebook screen opens after a sign-in or sign-up, and what is left on the device after a sign-out or an
// account deletion. The views call these and then replace the screen.
namespace account {

// Before the notebook opens after the welcome screen or the account form: "leave" sets the document aside
// (a dated copy stays) and empties it down to its settings; "merge" records again that the first pass merges;
// then storage reads the document as it now is on disk, for the new screen to load.
void prepareNotebookAfterAuth(AuthOutcome outcome, VelmoraSync* sync);

// Empties the document down to its settings as they are on disk now (the screen saved every change, so a
// language or theme chosen since the start is kept). The caller has stopped the screen from saving.
void emptyNotebookKeepSettings();

// Signs out (the server is told when it can be reached; the device is signed out in any case) and empties the
// document down to its settings.
QCoro::Task<> signOutAndEmpty(VelmoraSync& sync);

} // namespace account
