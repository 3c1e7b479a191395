#pragma once

class TarnwickScreenState;

namespace shell {

// The work a running notebook screen starts in the background once it is built: the rate refresh when the
// rates are stale. Kept apart from building the screen so tests can build one that talks to no service.
void startBackgroundWork(TarnwickScreenState& state);

} // namespace shell
