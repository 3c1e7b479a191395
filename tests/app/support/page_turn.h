#pragma once

#include "core/screen_state.h"

#include <QVariantAnimation>

// Runs a running page turn to its end at once, as its timer would after its full duration: the animation
// stops and finishes, so the state stops turning, without a test waiting for real time to pass.
inline void finishPageTurn(TarnwickScreenState& state) {
    QVariantAnimation* turn = state.pageTurnController();
    if (turn && turn->state() == QAbstractAnimation::Running)
        turn->setCurrentTime(turn->totalDuration());
}
