#pragma once

class QWidget;
class TarnwickScreenState;

// The wallet spread (shown while the screen's spreadIndex is 1), laid inside the notebook beside the spiral
// binding. It follows the screen state on its own (TarnwickScreenState::changed) and takes its ink colour from
// the document's paper theme and its direction from the language.
QWidget* makeWalletSpread(TarnwickScreenState& state, QWidget* parent);
