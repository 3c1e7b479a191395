#pragma once

#include "core/bilingual.h"
#include "core/local_date_time.h"
#include "core/notebook_change.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QVariantAnimation;
struct NotebookData;

// The notebook screen's state: the whole document in memory plus the view state of both
// spreads and the screen's timers. Views read it and change it only through setState().
//
// setState(fn) runs fn, then persist() (encode the document, write it only when the text
// differs from the last written one, schedule a sync) and emits changed() so views redraw.
// The one-second clock tick is the only redraw that saves nothing (clockTicked()).
//
// While changed() is emitted, change() tells what changed in the notebook since the last emission (the scan of
// its pieces finds it); views redraw only what shows something that changed, and compare the view state they
// drew with (the shown day, the language ...) themselves. Outside an emission change() says "everything", so a
// view's own first refresh draws all.
class TarnwickScreenState final : public QObject {
    Q_OBJECT
public:
    explicit TarnwickScreenState(bool isEnglish, QObject* parent = nullptr);
    ~TarnwickScreenState() override;

    // When the first save of initState runs: at once, or once the screen's first frame is on the screen
    // (saveAfterFirstFrame), so a large notebook appears without waiting for its document to be encoded and
    // compared. The loaded text is on the disk meanwhile; any change or file operation runs the save first.
    enum class FirstSave { Now, AfterFirstFrame };
    // Start of the screen: fill from the loaded document, first-run account and savings,
    // the page-turn animation, the clock, the first save. Called once, by the screen widget.
    void initState(FirstSave firstSave = FirstSave::Now);
    // Whether initState has run: until then the data is empty and views made meanwhile wait for initialised().
    bool isInitialised() const { return initialised_; }
    // Runs the first save that initState put off (nothing when it ran already).
    void saveAfterFirstFrame();
    // End of the screen: a last save (unless suspended), timers stopped. Called once.
    void dispose();

    NotebookData& data() { return *data_; }
    const NotebookData& data() const { return *data_; }

    // The language of the interface, kept in the document's settings.
    bool isEnglish() const;
    // Inverts the language in a persisting redraw.
    void toggleLanguage();
    QString t(const QString& ar, const QString& en) const { return pick(isEnglish(), ar, en); }
    Qt::LayoutDirection dir() const { return textDirection(isEnglish()); }

    void setState(const std::function<void()>& mutate);
    // For changes of view state only (turning a page, switching the spread): the same redraw and
    // save path, but the document is known unchanged, so its text is not even encoded.
    void setViewState(const std::function<void()>& mutate);
    void persist();
    // Redraws every view in full (change() says "everything").
    void refreshAll();
    const NotebookChange& change() const { return change_; }
    // Writes the document now (when it changed) and redraws; false when it could not be written or saving is
    // suspended. The sync engine calls it before its state file names records it wrote into the data.
    bool saveNow();

    // Shows another day with a page turn. Requests while a turn runs are dropped (no queue).
    void navigateToDate(const LocalDateTime& day);
    QVariantAnimation* pageTurnController() const { return pageTurn_; }

    // Called after every save that may have changed the document; the sync engine sets it.
    void setScheduleSync(std::function<void()> scheduleSync) { scheduleSync_ = std::move(scheduleSync); }

    // ---- view state (not saved) ----
    int spreadIndex = 0; // 0 planner, 1 wallet
    LocalDateTime now;   // the live clock; also "today" for the calendar and overdue checks
    LocalDateTime selectedDate;
    QDate shownMonth;
    bool turnForward = true;
    bool turning = false;
    bool ratesLoading = false;

    QString taskInput;
    QString quickPriority = QStringLiteral("🔥");
    QString apptInput;
    QString quickSlot = QStringLiteral("09:00 AM");
    int quickMinute = 0;
    int quickLevel = 1;
    LocalDateTime quickDate;
    double hoursScrollOffset = 252.0; // the 07:00 row
    int scrollTries = 0;

    // The personal key of the AI assistant, typed in the settings: kept in memory only, never saved or sent.
    QString assistantKey;

    QSet<QString> collapsedGroups; // ids of the folded task groups
    std::optional<bool> trayTextsEnglish;
    bool conflictDialogOpen = false;
    bool suspendPersist = false;

signals:
    // initState has filled the data: views made before it draw for the first time.
    void initialised();
    void changed();
    void clockTicked();
    // dispose() has made its last save; whoever attached to the screen lets go now.
    void disposing();

private:
    void tick();
    void finishTurn();
    void emitChanged(bool everything = false);

    std::unique_ptr<NotebookData> data_;
    bool openingEnglish_;
    bool initialised_ = false;
    bool disposed_ = false;
    QTimer* clockTimer_ = nullptr;
    QVariantAnimation* pageTurn_ = nullptr;
    std::function<void()> scheduleSync_;
    NotebookChange change_ = NotebookChange::all();
};

// A view's first refresh: now when the state holds its data, otherwise once initState has filled it (the notebook
// screen makes its views while the document's records may still be read on another thread).
template <class View> void refreshOnceStateIsFilled(TarnwickScreenState& state, View* view, void (View::*refresh)()) {
    if (state.isInitialised())
        (view->*refresh)();
    else
        QObject::connect(&state, &TarnwickScreenState::initialised, view, refresh, Qt::SingleShotConnection);
}
