#pragma once

#include "sync/merge_bases.h"
#include "sync/sync_records.h"
#include "sync/velmora_api.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

enum class SyncStatus { idle, syncing, offline, error };

// The one sync engine of the run (appSync): whether the notebook belongs to an account, who is signed in,
// what the server last confirmed per record, and the push/pull passes with their conflicts. The notebook
// screen connects its callbacks while it is shown (attach/detach); the engine never owns notebook data.
//
// The state file sync_state.json holds the account fields, the cursor and the per-record meta; the token is
// stored only in the platform's protected form. Beside it, sync_base.json holds each record's data as the server
// last confirmed it (the merge base), so a record changed on both sides merges field by field.
class VelmoraSync final : public QObject {
    Q_OBJECT
public:
    VelmoraSync(std::shared_ptr<VelmoraApi> api, std::optional<QString> file, QObject* parent = nullptr);
    ~VelmoraSync() override;

    VelmoraApi& api() const { return *api_; }
    const std::optional<QString>& file() const { return file_; }

    // ---- account and progress (saved) ----
    std::optional<QString> mode; // "guest", "account" or none (no choice yet)
    std::optional<QString> username;
    QString displayName;
    bool showUsername = false;
    std::optional<QString> token;
    qint64 cursor = 0;
    bool mergeOnFirstSync = false;
    MetaMap meta;
    // The server's history epoch at the last pull: a different one means the server's data went back in time
    // (a restored backup) and the next pull reconciles instead of taking the server's copies as news.
    QString epoch;

    // ---- the notebook screen's side (not saved) ----
    // The notebook's records now.
    std::function<LocalRecords()> localRecords;
    // Writes one server record into the notebook; answers the local record of that id afterwards (none when
    // the item is gone), so a pull need not cut the whole notebook again after every record.
    std::function<std::optional<SyncRecord>(const SyncRecord&)> applyRemote;
    // First sync after a sign-in: merges a server record into the local item of the same id.
    std::function<bool(const SyncRecord&)> mergeRemote;
    std::function<void()> onSignedOutRemotely;
    // Saves the notebook document now when server records were written into it since its last save; false
    // when it could not be saved. The state file is written only after it, so that it never names a version
    // whose content is not in the saved document.
    std::function<bool()> saveDocument;
    // Identifies who set the callbacks, so a screen going away clears only its own.
    const void* callbacksOwner = nullptr;

    std::vector<SyncConflict> conflicts;
    bool passRunning = false;
    bool syncAgain = false;
    int debounceMs = 2000;

    // The merge bases, read from their file when first needed (not at start-up).
    MergeBases& bases();

    SyncStatus status() const { return status_; }
    int conflictRevision() const { return conflictRevision_; }

    void load();
    void save();

    bool signedIn() const { return mode == QLatin1String("account") && token.has_value(); }
    void chooseGuest();
    // After a successful sign-in or sign-up answer: a fresh account state with its token and profile.
    void signedInWith(const Json& response, bool mergeOnFirst);
    void takeProfile(const Json& map);
    QCoro::Task<> refreshProfile();
    void resetAccount();
    QCoro::Task<> logout();
    static QString deviceName();

    // ---- account calls (account_calls.cpp); failures pass on as ApiException / OfflineException ----
    // The pending sign-up's answer: "enrollId", "secret" (the setup key) and "qr" (a PNG data URL).
    QCoro::Task<Json> signupStart(QString username, QString displayName);
    // Finishes the sign-up with the first code; the device is then signed in to the new account.
    QCoro::Task<> signupFinish(QString enrollId, QString code);
    // Signs in; the device's records merge into the account on the first pass.
    QCoro::Task<> login(QString username, QString code);
    // Deletes the account on the server (a current code confirms it); afterwards no choice is recorded.
    QCoro::Task<> deleteAccount(QString code);
    QCoro::Task<> updateProfile(QString displayName, bool showUsername);
    // The server's trash: objects with "id", "kind", "data", "deletedAt" and "deletedBy".
    QCoro::Task<std::vector<Json>> fetchTrash();
    // Brings an item back on the server, then runs a pass so it comes down at once.
    QCoro::Task<> restoreFromTrash(QString id);

    // ---- passes ----
    void scheduleSync();
    bool debounceTimerActive() const;
    QCoro::Task<> sync();
    QCoro::Task<> resolve(SyncConflict conflict, bool keepMine);

    Json pendingChanges() const;
    bool hasPendingChanges() const;

signals:
    void statusChanged(SyncStatus status);
    // The state file was written.
    void stateSaved();
    void conflictRevisionChanged(int revision);

private:
    void setStatus(SyncStatus status);
    void raiseConflictRevision();
    void addConflict(SyncConflict conflict);
    // The server confirmed version (with this device's fingerprint of the record) holding serverData: meta and
    // the merge base move together.
    void confirm(const QString& id, const Meta& entry, const Json& serverData);
    void forget(const QString& id);
    // The base of a record at the version this device last confirmed, or null.
    const Json* baseOf(const QString& id);
    // A pulled or refused record that both sides changed: merged into the notebook when nothing collides
    // (answers true; the merge then goes up on the server's version), else a conflict naming the collisions.
    bool settleBothChanged(const QString& id, const QString& kind, const Json& mine, const Json& server,
                           qint64 version);
    LocalRecords screenRecords() const;
    void ensureSameAccount(const QString& passToken) const;
    QCoro::Task<> pull(QString passToken);
    bool wentBack(const Json& answer, const Json& records) const;
    void reconcileAfterRestore(const Json& records, LocalRecords& local);
    QCoro::Task<> push(QString passToken);
    QCoro::Task<> send(Json changes, QString passToken);

    // Records whose "keep mine" answer is on its way to the server: a pass running meanwhile leaves them alone,
    // so the same disagreement is not sent twice and asked about again.
    QSet<QString> resolving_;
    std::optional<MergeBases> bases_;
    // A refused change was merged during the push: the push runs once more to send the merge.
    bool mergedOnPush_ = false;
    std::shared_ptr<VelmoraApi> api_;
    std::optional<QString> file_;
    SyncStatus status_ = SyncStatus::idle;
    int conflictRevision_ = 0;
    QTimer* debounceTimer_ = nullptr;
};

// The one engine of the run, made at start-up; null until then (and in tests that make their own).
extern VelmoraSync* appSync;
