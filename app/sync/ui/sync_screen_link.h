#pragma once

class QWidget;
class TarnwickScreenState;

// Connects a notebook screen to appSync while it is shown: the engine's callbacks, the 60-second tick, the
// conflict dialogs and the notice bars over the screen. Does nothing when there is no engine.
void attachSyncToScreen(QWidget* screen, TarnwickScreenState& state);
