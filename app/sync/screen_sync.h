#pragma once

#include "core/notice_tone.h"
#include "sync/sync_records.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QTimer;
struct NotebookData;
class TarnwickScreenState;
class VelmoraSync;

// The notebook screen's link to the sync engine while the screen is shown: it hands the engine the screen's
// records and the ways to write server records back, runs the 60-second tick, and shows waiting conflicts one
// at a time. The views supply the dialog and the notice bar.
class ScreenSync final : public QObject {
    Q_OBJECT
public:
    // What the link needs of a screen.
    struct Screen {
        NotebookData* data = nullptr;
        std::function<void()> saveAndRedraw; // a redraw that saves the document (and so schedules a sync)
        std::function<bool()> saveNow;       // saves the document at once; false when it could not be written
        // The document on disk holds the data as it stands (saves made in the background finished, a failed one
        // made again); false when it could not be written.
        std::function<bool()> documentOnDisk;
        std::function<void()> redraw; // a redraw of view state only
        std::function<bool()> isEnglish;
        bool* conflictDialogOpen = nullptr;
    };
    struct Views {
        // Shows the conflict dialog; true keeps this device's version (also when closed without an answer).
        std::function<QCoro::Task<bool>(const SyncConflict&)> askConflict;
        // A notice bar over the screen: text, tone, how long in milliseconds.
        std::function<void(const QString&, NoticeTone, int)> notice;
    };

    // Attaches at once: callbacks, the conflict listener, the tick, a first pass and a profile refresh.
    ScreenSync(Screen screen, VelmoraSync& sync, Views views, QObject* parent);
    // The notebook screen's form: also schedules a pass after every save and detaches when the state is disposed.
    static ScreenSync* attach(TarnwickScreenState& state, VelmoraSync& sync, Views views);
    ~ScreenSync() override;

    // Stops the tick and, when the engine's callbacks are still this screen's, clears them.
    void detach();

    QCoro::Task<> showNextConflict();
    QTimer* tickTimer() const { return tick_; }
    static constexpr int kTickMs = 60'000;

signals:
    void detached();

private:
    std::optional<SyncRecord> applyRemote(const SyncRecord& record);
    bool mergeRemote(const SyncRecord& record);
    void onSignedOutRemotely();
    void persistSoon();
    bool saveDocument();
    void releaseEngine();

    Screen screen_;
    syncing::RecordCache records_; // the screen's notebook as records, kept between passes
    QPointer<VelmoraSync> sync_;
    Views views_;
    QTimer* tick_ = nullptr;
    bool persistQueued_ = false;
    bool unsaved_ = false; // server records written into the data since the document was last saved
    bool detached_ = false;
    QMetaObject::Connection revisionListener_;
};
