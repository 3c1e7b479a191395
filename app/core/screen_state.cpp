#include "core/screen_state.h"

#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/notebook_json.h"
#include "core/notebook_pieces.h"
#include "core/state_persistence.h"

#include <QDebug>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int kPageTurnMs = 340;
constexpr int kClockTickMs = 1000;

} // namespace

TarnwickScreenState::TarnwickScreenState(bool isEnglish, QObject* parent)
    : QObject(parent), data_(std::make_unique<NotebookData>()), openingEnglish_(isEnglish) {
    now = Clock::now();
    selectedDate = now;
    shownMonth = QDate(now.year(), now.month(), 1);
    quickDate = now;
}

TarnwickScreenState::~TarnwickScreenState() {
    if (initialised_ && !disposed_)
        dispose();
}

bool TarnwickScreenState::isEnglish() const {
    return data_->isEnglish;
}

void TarnwickScreenState::initState(FirstSave firstSave) {
    if (initialised_)
        return;
    initialised_ = true;

    data_->isEnglish = openingEnglish_;
    data_->accounts.clear();

    if (state_persistence::hasLoadedDocument()) {
        try {
            state_persistence::loadInto(*data_);
        } catch (const std::exception& e) {
            qWarning().noquote() << "Load failed: " + QString::fromUtf8(e.what());
            state_persistence::keepDamagedCopy();
            data_->clearRecords();
        }
    }

    notebook::addStartDefaults(*data_);
    data_->touch();

    pageTurn_ = new QVariantAnimation(this);
    pageTurn_->setDuration(kPageTurnMs);
    pageTurn_->setStartValue(0.0);
    pageTurn_->setEndValue(1.0);
    connect(pageTurn_, &QVariantAnimation::finished, this, &TarnwickScreenState::finishTurn);

    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(kClockTickMs);
    connect(clockTimer_, &QTimer::timeout, this, &TarnwickScreenState::tick);
    clockTimer_->start();
    emit initialised();

    if (firstSave == FirstSave::Now) {
        persist();
        return;
    }
    // The same save as persist() here, when it runs: the sync engine is not attached yet at this point.
    state_persistence::saveLater(this, [this] {
        if (!suspendPersist)
            state_persistence::save(*data_);
    });
}

void TarnwickScreenState::saveAfterFirstFrame() {
    state_persistence::runPendingSave();
}

void TarnwickScreenState::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    persist();
    state_persistence::finishSaves(); // a screen that goes (or a quit) leaves its last change on the disk
    emit disposing();
    if (clockTimer_)
        clockTimer_->stop();
    if (pageTurn_)
        pageTurn_->stop();
    assistantKey.clear();
}

void TarnwickScreenState::setState(const std::function<void()>& mutate) {
    if (mutate)
        mutate();
    data_->touch();
    persist();
    emitChanged();
}

void TarnwickScreenState::setViewState(const std::function<void()>& mutate) {
    if (mutate)
        mutate();
    persist();
    emitChanged();
}

void TarnwickScreenState::refreshAll() {
    emitChanged(true);
}

void TarnwickScreenState::emitChanged(bool everything) {
    // The save scanned the notebook already unless it was suspended or found the revision saved; a scan of the
    // same revision costs nothing. What other scans found since (the sync's) comes along. Before the first scan
    // (the first save waits for the first frame) everything counts as changed, and the first scan is left to it.
    notebook::NotebookPieces& pieces = notebook::piecesOf(*data_);
    if (pieces.scanned())
        pieces.scanIfTouched(*data_);
    change_ = pieces.scanned() ? pieces.takeChange() : NotebookChange::all();
    if (everything)
        change_.everything = true;
    emit changed();
    change_ = NotebookChange::all(); // a view refreshed outside an emission draws all
}

void TarnwickScreenState::persist() {
    state_persistence::dropPendingSave(this); // this save covers the first one, if it is still to run
    if (suspendPersist)
        return;
    state_persistence::save(*data_);
    if (scheduleSync_)
        scheduleSync_();
}

bool TarnwickScreenState::saveNow() {
    if (suspendPersist)
        return false;
    const bool saved = state_persistence::saveNow(*data_);
    emitChanged();
    return saved;
}

void TarnwickScreenState::toggleLanguage() {
    setState([this] { data_->isEnglish = !data_->isEnglish; });
}

void TarnwickScreenState::tick() {
    if (disposed_)
        return;
    now = Clock::now();
    emit clockTicked();
}

void TarnwickScreenState::navigateToDate(const LocalDateTime& day) {
    if (turning || disposed_)
        return;
    const LocalDateTime target = day.startOfDay();
    if (target.date() == selectedDate.date())
        return;
    setViewState([&] {
        turning = true;
        turnForward = target.date() > selectedDate.date();
        selectedDate = target;
        shownMonth = QDate(target.year(), target.month(), 1);
        quickDate = target;
    });
    if (pageTurn_) {
        pageTurn_->stop();
        pageTurn_->start();
    } else {
        finishTurn();
    }
}

void TarnwickScreenState::finishTurn() {
    if (disposed_ || !turning)
        return;
    setViewState([this] { turning = false; });
}
