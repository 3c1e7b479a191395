// The passes of the sync engine: pull the server's changes since the cursor, then push this device's
// changes in slices, and settle conflicts with the user's choice.

#include "sync/velmora_sync.h"

#include "sync/record_merge.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::size_t kSliceSize = 400;
// A merged change refused again (the server moved on meanwhile) is merged and sent again, this many times per
// pass at most; the next pass goes on from there.
constexpr int kPushRounds = 3;

// The pass no longer belongs to the account or screen it started for (signed out or in again, screen gone):
// it stops without touching anything further.
class PassAbandoned : public std::exception {
public:
    const char* what() const noexcept override { return "pass abandoned"; }
};

qint64 integerOf(const Json& value, const char* what) {
    if (!value.is_number())
        throw std::runtime_error(std::string(what) + " is not a number");
    if (value.is_number_float())
        return static_cast<qint64>(std::trunc(value.get<double>()));
    return value.get<qint64>();
}

QString textOf(const Json& value, const char* what) {
    if (!value.is_string())
        throw std::runtime_error(std::string(what) + " is not a text");
    return QString::fromStdString(value.get_ref<const std::string&>());
}

const Json& listOf(const Json& answer, const char* key) {
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_array())
        throw std::runtime_error(std::string("the answer holds no \"") + key + "\" list");
    return *it;
}

// The data of a record object from the server: null when deleted or without data.
Json dataOf(const Json& item) {
    if (const auto deleted = item.find("deleted");
        deleted != item.end() && deleted->is_boolean() && deleted->get<bool>())
        return nullptr;
    const auto data = item.find("data");
    return data == item.end() ? Json(nullptr) : *data;
}

QString hashOf(const SyncRecord* record) {
    return record ? syncing::recordHash(record->data) : QString();
}

} // namespace

void VelmoraSync::scheduleSync() {
    if (!signedIn())
        return;
    debounceTimer_->start(debounceMs);
}

bool VelmoraSync::debounceTimerActive() const {
    return debounceTimer_->isActive();
}

LocalRecords VelmoraSync::screenRecords() const {
    if (!localRecords)
        throw PassAbandoned();
    return localRecords();
}

void VelmoraSync::ensureSameAccount(const QString& passToken) const {
    if (!signedIn() || *token != passToken || !localRecords || !applyRemote)
        throw PassAbandoned();
}

QCoro::Task<> VelmoraSync::sync() {
    if (!signedIn() || !localRecords || !applyRemote)
        co_return;
    if (passRunning) {
        syncAgain = true;
        co_return;
    }
    passRunning = true;
    setStatus(SyncStatus::syncing);
    QPointer<VelmoraSync> self(this);
    const QString passToken = *token;
    bool signedOut = false;
    try {
        co_await pull(passToken);
        co_await push(passToken);
        setStatus(SyncStatus::idle);
    } catch (const OfflineException&) {
        if (self)
            setStatus(SyncStatus::offline);
    } catch (const ApiException& e) {
        if (self && e.status() == 401 && token == passToken) {
            resetAccount();
            mode = QStringLiteral("guest");
            save();
            setStatus(SyncStatus::idle);
            signedOut = true;
        } else if (self) {
            setStatus(e.status() == 401 ? SyncStatus::idle : SyncStatus::error);
        }
    } catch (const PassAbandoned&) {
        if (self)
            setStatus(SyncStatus::idle);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Sync failed: ") + QString::fromUtf8(e.what());
        if (self)
            setStatus(SyncStatus::error);
    }
    if (!self)
        co_return;
    if (signedOut && onSignedOutRemotely)
        onSignedOutRemotely();
    passRunning = false;
    save();
    if (syncAgain) {
        syncAgain = false;
        co_await sync();
    }
}

bool VelmoraSync::wentBack(const Json& answer, const Json& records) const {
    if (cursor == 0)
        return false; // nothing was remembered yet
    const qint64 serverCursor = integerOf(answer.at("cursor"), "the cursor");
    if (serverCursor < cursor)
        return true;
    if (const auto it = answer.find("epoch");
        it != answer.end() && it->is_string() && QString::fromStdString(it->get<std::string>()) != epoch)
        return true;
    // Versions are drawn from the account's sequence and never go down: one this device was given that lies
    // beyond the server's sequence, or a record listed below its remembered version, is a server that lost
    // history.
    for (const auto& [id, entry] : meta)
        if (entry.version > serverCursor)
            return true;
    for (const auto& item : records) {
        const Meta* entry = meta.find(textOf(item.at("id"), "a record id"));
        if (entry && entry->version > integerOf(item.at("version"), "a record version"))
            return true;
    }
    return false;
}

void VelmoraSync::reconcileAfterRestore(const Json& records, LocalRecords& local) {
    // The server lost what it confirmed after its backup. Nothing here is deleted for being absent there, and
    // the server's older copies are not news: this device's meta moves back to what the server holds, so the
    // next push sends up every record the server lacks (as new) or holds in an older state (on the server's
    // version). Records another device changed after the restore carry versions above any remembered here
    // and go through the ordinary rules below, conflicts included.
    QHash<QString, const Json*> listed;
    for (const auto& item : records)
        listed.insert(textOf(item.at("id"), "a record id"), &item);
    std::vector<QString> ids;
    for (const auto& [id, entry] : meta)
        ids.push_back(id);
    for (const QString& id : ids) {
        const Meta entry = *meta.find(id);
        const auto it = listed.constFind(id);
        if (it == listed.cend()) {
            forget(id);
            continue;
        }
        const Json& item = **it;
        const qint64 version = integerOf(item.at("version"), "a record version");
        if (version < entry.version) {
            const Json data = dataOf(item);
            confirm(id, Meta{version, syncing::recordHash(data), entry.kind}, data);
        }
    }
    local = screenRecords();
}

QCoro::Task<> VelmoraSync::pull(QString passToken) {
    // Versions confirmed by pushes after the last pull lie beyond the cursor; the server is told the highest,
    // so that one it lost in a restore is never handed out again.
    qint64 highestSeen = 0;
    for (const auto& [id, entry] : meta)
        highestSeen = std::max(highestSeen, entry.version);
    QString path = QStringLiteral("/v1/sync?since=") + QString::number(cursor);
    if (highestSeen > cursor)
        path += QStringLiteral("&seen=") + QString::number(highestSeen);
    Json answer = co_await api_->call(QStringLiteral("GET"), path, std::nullopt, passToken);
    ensureSameAccount(passToken);
    auto checkRecords = [](const Json& answer) -> const Json& {
        const Json& records = listOf(answer, "records");
        for (const auto& item : records)
            if (!item.is_object())
                throw std::runtime_error("a record of the answer is not an object");
        return records;
    };
    const Json* records = &checkRecords(answer);
    const bool restored = wentBack(answer, *records);
    bool full = [](const Json& answer) {
        const auto fullIt = answer.find("full");
        return fullIt != answer.end() && fullIt->is_boolean() && fullIt->get<bool>();
    }(answer);
    if (restored && !full) {
        // Reconciling needs everything the server holds.
        answer =
            co_await api_->call(QStringLiteral("GET"), QStringLiteral("/v1/sync?since=0"), std::nullopt, passToken);
        ensureSameAccount(passToken);
        records = &checkRecords(answer);
        full = true;
    }

    LocalRecords local = screenRecords();
    const bool firstMerge = mergeOnFirstSync && cursor == 0;

    if (restored) {
        reconcileAfterRestore(*records, local);
    } else if (full) {
        QSet<QString> listed;
        for (const auto& item : *records)
            listed.insert(textOf(item.at("id"), "a record id"));
        std::vector<QString> gone;
        for (const auto& [id, entry] : meta)
            if (!listed.contains(id))
                gone.push_back(id);
        for (const QString& id : gone) {
            const Meta entry = *meta.find(id);
            const SyncRecord* here = local.find(id);
            // Unchanged here since the server confirmed it: the server dropped it, so it goes here too.
            // Changed here: it stays and goes up again as a new record.
            if (here && syncing::recordHash(here->data) == entry.hash)
                applyRemote(SyncRecord{id, entry.kind, nullptr});
            forget(id);
        }
        local = screenRecords();
    }

    for (const auto& item : *records) {
        const QString id = textOf(item.at("id"), "a record id");
        const QString kind = textOf(item.at("kind"), "a record kind");
        const qint64 version = integerOf(item.at("version"), "a record version");
        SyncRecord remote{id, kind, dataOf(item)};
        const SyncRecord* here = local.find(id);
        const Meta* entry = meta.find(id);
        const QString serverHash = syncing::recordHash(remote.data);
        const QString localHash = hashOf(here);

        // This device has that version or a later one already (versions never repeat, not even for a record
        // the server forgot and was given again).
        if (entry && entry->version >= version)
            continue;

        if (firstMerge && here && !entry && !remote.deleted()) {
            const bool merged = mergeRemote ? mergeRemote(remote) : false;
            local = screenRecords();
            const QString hash = merged ? serverHash : hashOf(local.find(id));
            confirm(id, Meta{version, hash, kind}, remote.data);
            continue;
        }

        if ((entry && localHash == entry->hash) || (!entry && !here) || localHash == serverHash) {
            QString hashNow = localHash;
            if (localHash != serverHash) {
                const std::optional<SyncRecord> applied = applyRemote(remote);
                local.replace(id, applied);
                hashNow = applied ? syncing::recordHash(applied->data) : QString();
            }
            confirm(id, Meta{version, hashNow, kind}, remote.data);
            if (std::erase_if(conflicts, [&](const SyncConflict& c) { return c.id == id; }) > 0)
                raiseConflictRevision();
            continue;
        }

        // Both sides changed it since the version this device last confirmed.
        if (settleBothChanged(id, kind, here ? here->data : Json(nullptr), remote.data, version))
            local = screenRecords();
    }

    cursor = integerOf(answer.at("cursor"), "the cursor");
    if (const auto it = answer.find("epoch"); it != answer.end() && it->is_string())
        epoch = QString::fromStdString(it->get<std::string>());
    mergeOnFirstSync = false;
}

bool VelmoraSync::settleBothChanged(const QString& id, const QString& kind, const Json& mine, const Json& server,
                                    qint64 version) {
    const Json* base = localRecords && applyRemote ? baseOf(id) : nullptr;
    syncing::RecordMerge merge;
    if (base)
        merge = syncing::mergeRecord(kind, *base, mine, server);
    if (!merge.clean) {
        addConflict(SyncConflict{id, kind, mine, server, version, merge.fields, base ? *base : Json(nullptr)});
        return false;
    }
    // The merge goes into the notebook, and this device now stands on the server's version: the merged
    // record differs from it and goes up with that version as its base.
    applyRemote(SyncRecord{id, kind, merge.merged});
    confirm(id, Meta{version, syncing::recordHash(server), kind}, server);
    if (std::erase_if(conflicts, [&](const SyncConflict& c) { return c.id == id; }) > 0)
        raiseConflictRevision();
    return true;
}

QCoro::Task<> VelmoraSync::push(QString passToken) {
    for (int round = 0; round < kPushRounds; ++round) {
        mergedOnPush_ = false;
        Json changes = syncing::pendingChanges(screenRecords(), meta, conflicts);
        if (!resolving_.isEmpty()) {
            Json kept = Json::array();
            for (auto& change : changes)
                if (!resolving_.contains(QString::fromStdString(change["id"].get<std::string>())))
                    kept.push_back(std::move(change));
            changes = std::move(kept);
        }
        for (std::size_t start = 0; start < changes.size(); start += kSliceSize) {
            Json slice = Json::array();
            const std::size_t end = std::min(changes.size(), start + kSliceSize);
            for (std::size_t i = start; i < end; ++i)
                slice.push_back(changes[i]);
            co_await send(std::move(slice), passToken);
            ensureSameAccount(passToken);
        }
        if (!mergedOnPush_)
            break;
    }
}

QCoro::Task<> VelmoraSync::send(Json changes, QString passToken) {
    Json body = Json::object();
    body["changes"] = changes;
    const Json answer =
        co_await api_->call(QStringLiteral("POST"), QStringLiteral("/v1/sync"), std::move(body), passToken);
    if (!token || *token != passToken)
        throw PassAbandoned();

    QHash<QString, const Json*> sent;
    for (const auto& change : changes)
        sent.insert(QString::fromStdString(change.at("id").get<std::string>()), &change);
    auto sentChange = [&](const QString& id) -> const Json& {
        const auto it = sent.constFind(id);
        if (it == sent.cend())
            throw std::runtime_error("the answer names a record that was not sent");
        return **it;
    };
    auto sentData = [](const Json& change) {
        if (const auto d = change.find("deleted"); d != change.end() && d->is_boolean() && d->get<bool>())
            return Json(nullptr);
        return change.value("data", Json(nullptr));
    };

    const Json& applied = listOf(answer, "applied");
    const Json& conflicted = listOf(answer, "conflicts");
    for (const auto& item : applied) {
        const QString id = textOf(item.at("id"), "an applied id");
        const Json& change = sentChange(id);
        const Json data = sentData(change);
        confirm(id,
                Meta{integerOf(item.at("version"), "an applied version"), syncing::recordHash(data),
                     QString::fromStdString(change.at("kind").get<std::string>())},
                data);
    }
    std::optional<LocalRecords> local;
    for (const auto& item : conflicted) {
        if (!item.is_object())
            throw std::runtime_error("a conflict of the answer is not an object");
        const QString id = textOf(item.at("id"), "a conflict id");
        const Json& change = sentChange(id);
        const QString kind = textOf(item.at("kind"), "a conflict kind");
        const qint64 version = integerOf(item.at("version"), "a conflict version");
        // Merged against this device's record as it stands now (it may have moved on since it was sent).
        Json mine = sentData(change);
        if (localRecords) {
            if (!local)
                local = localRecords();
            const SyncRecord* here = local->find(id);
            mine = here ? here->data : Json(nullptr);
        }
        if (settleBothChanged(id, kind, mine, dataOf(item), version)) {
            mergedOnPush_ = true;
            local.reset();
        }
    }
}

QCoro::Task<> VelmoraSync::resolve(SyncConflict conflict, bool keepMine) {
    // The answer was given for the conflict as shown. A pull may have settled it meanwhile (the record agrees
    // again) or replaced it by a newer server version; answering the old one would then put an old server
    // version in place with the cursor already past the newer one, and the device would never see it again.
    // A settled conflict needs no answer, and a newer one is asked again.
    const auto current =
        std::find_if(conflicts.begin(), conflicts.end(), [&](const SyncConflict& c) { return c.id == conflict.id; });
    if (current == conflicts.end() || current->version != conflict.version)
        co_return;
    conflicts.erase(current);
    raiseConflictRevision();
    QPointer<VelmoraSync> self(this);
    const LocalRecords local = localRecords ? localRecords() : LocalRecords();
    const SyncRecord* here = local.find(conflict.id);
    // With a base, the answer settles only the fields that collided: what either side changed alone stays.
    std::optional<Json> merged;
    if (!conflict.base.is_null() && here && !conflict.remote.is_null() && applyRemote) {
        const auto merge =
            syncing::mergeRecord(conflict.kind, conflict.base, here->data, conflict.remote,
                                 keepMine ? syncing::Collisions::KeepMine : syncing::Collisions::KeepServer);
        if (merge.clean && !merge.merged.is_null())
            merged = merge.merged;
    }
    if (keepMine) {
        Json mineNow = here ? here->data : Json(nullptr);
        if (merged && !syncing::sameData(*merged, mineNow)) {
            const std::optional<SyncRecord> applied = applyRemote(SyncRecord{conflict.id, conflict.kind, *merged});
            mineNow = applied ? applied->data : *merged;
        }
        Json change = Json::object();
        change["id"] = conflict.id.toStdString();
        change["kind"] = (here ? here->kind : conflict.kind).toStdString();
        change["base"] = conflict.version;
        if (!mineNow.is_null())
            change["data"] = mineNow;
        else
            change["deleted"] = true;
        Json single = Json::array();
        single.push_back(std::move(change));
        bool offline = false;
        std::exception_ptr failure;
        resolving_.insert(conflict.id);
        try {
            co_await send(std::move(single), token.value_or(QString()));
        } catch (const OfflineException&) {
            offline = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        resolving_.remove(conflict.id);
        if (failure)
            std::rethrow_exception(failure);
        if (offline)
            // Counts as having seen the server's version: the next push sends this device's record on it.
            confirm(conflict.id, Meta{conflict.version, syncing::recordHash(conflict.remote), conflict.kind},
                    conflict.remote);
    } else {
        QString hash;
        if (applyRemote) {
            const Json taken = merged.value_or(conflict.remote);
            const std::optional<SyncRecord> applied = applyRemote(SyncRecord{conflict.id, conflict.kind, taken});
            if (!conflict.remote.is_null() && applied)
                // A merge that kept changes of this device differs from the server's version and goes up on it.
                hash = syncing::sameData(taken, conflict.remote) ? syncing::recordHash(applied->data)
                                                                 : syncing::recordHash(conflict.remote);
        }
        confirm(conflict.id, Meta{conflict.version, hash, conflict.kind}, conflict.remote);
    }
    save();
}

Json VelmoraSync::pendingChanges() const {
    return syncing::pendingChanges(localRecords ? localRecords() : LocalRecords(), meta, conflicts);
}

bool VelmoraSync::hasPendingChanges() const {
    if (!signedIn() || !localRecords)
        return false;
    return syncing::hasPendingChanges(localRecords(), meta);
}
