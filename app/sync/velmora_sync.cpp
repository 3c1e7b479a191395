// The sync engine's state: the account fields, the state file and the account operations. The passes
// themselves are in sync_engine.cpp.

#include "sync/velmora_sync.h"

#include "platform/safe_file.h"
#include "platform/token_protection.h"

#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

#include <cmath>
#include <stdexcept>

VelmoraSync* appSync = nullptr;

namespace {

std::string utf8(const QString& s) {
    return s.toStdString();
}
// The state file is read as a plain JSON object: an ordered one looks every key up among those before it, which
// for the meta of tens of thousands of records took seconds at start-up. Meta entries then come back in id
// order, which nothing depends on.
using PlainJson = nlohmann::json;

template <class J> QString text(const J& j) {
    return QString::fromStdString(j.template get_ref<const std::string&>());
}

class StateFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class J> std::optional<QString> optionalText(const J& state, const char* key) {
    const auto it = state.find(key);
    if (it == state.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw StateFileError(std::string("\"") + key + "\" is not a text");
    return text(*it);
}

template <class J> bool exactlyTrue(const J& state, const char* key) {
    const auto it = state.find(key);
    return it != state.end() && it->is_boolean() && it->template get<bool>();
}

template <class J> qint64 truncatedNumber(const J& value, const char* what) {
    if (!value.is_number())
        throw StateFileError(std::string(what) + " is not a number");
    if (value.is_number_float())
        return static_cast<qint64>(std::trunc(value.template get<double>()));
    return value.template get<qint64>();
}

} // namespace

VelmoraSync::VelmoraSync(std::shared_ptr<VelmoraApi> api, std::optional<QString> file, QObject* parent)
    : QObject(parent), api_(std::move(api)), file_(std::move(file)) {
    debounceTimer_ = new QTimer(this);
    debounceTimer_->setSingleShot(true);
    connect(debounceTimer_, &QTimer::timeout, this, [this] { sync(); });
}

VelmoraSync::~VelmoraSync() {
    if (appSync == this)
        appSync = nullptr;
}

void VelmoraSync::load() {
    if (!file_ || !QFile::exists(*file_))
        return;
    try {
        QFile f(*file_);
        if (!f.open(QIODevice::ReadOnly))
            throw StateFileError(utf8(f.errorString()));
        const QByteArray bytes = f.readAll();
        const PlainJson state = PlainJson::parse(bytes.constBegin(), bytes.constEnd());
        if (!state.is_object())
            throw StateFileError("the file does not hold an object");

        mode = optionalText(state, "mode");
        username = optionalText(state, "username");
        displayName = optionalText(state, "displayName").value_or(QString());
        showUsername = exactlyTrue(state, "showUsername");
        token.reset();
        if (const auto stored = optionalText(state, "token"))
            // A text that does not unprotect is a token an older version kept in the clear; the next save
            // writes it protected.
            token = token_protection::unprotect(*stored).value_or(*stored);
        const auto cursorIt = state.find("cursor");
        cursor = cursorIt == state.end() || cursorIt->is_null() ? 0 : truncatedNumber(*cursorIt, "\"cursor\"");
        mergeOnFirstSync = exactlyTrue(state, "mergeOnFirstSync");
        epoch = optionalText(state, "epoch").value_or(QString());
        const auto metaIt = state.find("meta");
        if (metaIt != state.end() && metaIt->is_object()) {
            for (const auto& [id, entry] : metaIt->items()) {
                if (!entry.is_array() || entry.size() != 3)
                    continue;
                if (!entry[1].is_string() || !entry[2].is_string())
                    throw StateFileError("a \"meta\" entry holds a hash or kind that is not a text");
                meta.insertOrAssign(QString::fromStdString(id), Meta{truncatedNumber(entry[0], "a \"meta\" version"),
                                                                     text(entry[1]), text(entry[2])});
            }
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Sync file unreadable: ") + QString::fromUtf8(e.what());
        return;
    }
    if (mode == QLatin1String("account") && !username) {
        resetAccount();
        mode.reset();
    }
}

void VelmoraSync::save() {
    if (!file_)
        return;
    if (saveDocument && !saveDocument()) {
        qWarning().noquote() << QStringLiteral("Sync save failed: the notebook could not be saved first");
        return;
    }
    // The merge bases next, then the state file: a crash between them leaves bases of versions the document
    // already holds, at or beyond what the state file remembers (merge_bases.h).
    if (bases_ && bases_->changed()) {
        try {
            safe_file::replaceDurably(MergeBases::pathBeside(*file_), bases_->encoded());
            bases_->markWritten();
        } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("Sync save failed: ") + QString::fromUtf8(e.what());
            return;
        }
    }
    try {
        auto nullable = [](const std::optional<QString>& v) { return v ? Json(utf8(*v)) : Json(nullptr); };
        Json state = Json::object();
        state["mode"] = nullable(mode);
        state["username"] = nullable(username);
        state["displayName"] = utf8(displayName);
        state["showUsername"] = showUsername;
        std::optional<QString> storedToken;
        if (token) {
            storedToken = token_protection::protect(*token);
            if (!storedToken) // never written in the clear; the device then signs in again after a restart
                qWarning().noquote() << QStringLiteral("Sync save failed: the token could not be protected");
        }
        state["token"] = nullable(storedToken);
        state["cursor"] = cursor;
        state["mergeOnFirstSync"] = mergeOnFirstSync;
        Json metaJson = Json::object();
        // The ids are unique already: each entry is appended without looking for its key among those before
        // (an ordered object's lookup is linear, which made saving a large notebook's state take seconds).
        auto& entries = static_cast<Json::object_t::Container&>(metaJson.get_ref<Json::object_t&>());
        entries.reserve(meta.size());
        for (const auto& [id, entry] : meta)
            entries.emplace_back(utf8(id), Json::array({entry.version, utf8(entry.hash), utf8(entry.kind)}));
        state["meta"] = std::move(metaJson);
        state["epoch"] = utf8(epoch);
        const std::string encoded = state.dump();

        // The same durable replacement as the document: a crash never leaves a half-written state file.
        safe_file::replaceDurably(*file_, encoded);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Sync save failed: ") + QString::fromUtf8(e.what());
        return;
    }
    emit stateSaved();
}

void VelmoraSync::chooseGuest() {
    mode = QStringLiteral("guest");
    save();
}

void VelmoraSync::signedInWith(const Json& response, bool mergeOnFirst) {
    const auto it = response.find("token");
    if (it == response.end() || !it->is_string())
        throw std::runtime_error("the sign-in answer holds no token");
    resetAccount();
    mode = QStringLiteral("account");
    token = text(*it);
    takeProfile(response);
    mergeOnFirstSync = mergeOnFirst;
    save();
}

void VelmoraSync::takeProfile(const Json& map) {
    if (const auto name = map.find("username"); name != map.end() && !name->is_null()) {
        if (!name->is_string())
            throw std::runtime_error("\"username\" is not a text");
        username = text(*name);
    }
    if (const auto shown = map.find("displayName"); shown != map.end() && !shown->is_null()) {
        if (!shown->is_string())
            throw std::runtime_error("\"displayName\" is not a text");
        displayName = text(*shown);
    }
    showUsername = exactlyTrue(map, "showUsername");
}

QCoro::Task<> VelmoraSync::refreshProfile() {
    if (!signedIn())
        co_return;
    const QString asked = *token;
    QPointer<VelmoraSync> self(this);
    try {
        const Json me = co_await api_->call(QStringLiteral("GET"), QStringLiteral("/v1/me"), std::nullopt, asked);
        // A sign-out or another sign-in while the answer travelled makes it stale.
        if (!self || token != asked)
            co_return;
        takeProfile(me);
        save();
    } catch (...) {
    }
}

void VelmoraSync::resetAccount() {
    token.reset();
    username.reset();
    displayName.clear();
    showUsername = false;
    cursor = 0;
    mergeOnFirstSync = false;
    meta.clear();
    bases().clear();
    epoch.clear();
    conflicts.clear();
    raiseConflictRevision();
}

QCoro::Task<> VelmoraSync::logout() {
    QPointer<VelmoraSync> self(this);
    if (token) {
        try {
            co_await api_->call(QStringLiteral("POST"), QStringLiteral("/v1/logout"), Json::object(), *token);
        } catch (...) {
            // Signed out here whatever the server says.
        }
    }
    if (!self)
        co_return;
    resetAccount();
    mode.reset();
    save();
}

QString VelmoraSync::deviceName() {
    const QString os = QSysInfo::productType();
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? os : os + QStringLiteral(" • ") + host;
}

MergeBases& VelmoraSync::bases() {
    if (!bases_) {
        bases_.emplace();
        if (file_) {
            try {
                bases_->load(MergeBases::pathBeside(*file_));
            } catch (const std::exception& e) {
                // Records then settle as they would without a base; the next save writes a sound file.
                qWarning().noquote() << QStringLiteral("Sync file unreadable: ") + QString::fromUtf8(e.what());
                bases_.emplace();
            }
        }
    }
    return *bases_;
}

void VelmoraSync::confirm(const QString& id, const Meta& entry, const Json& serverData) {
    meta.insertOrAssign(id, entry);
    bases().confirm(id, entry.version, serverData);
}

void VelmoraSync::forget(const QString& id) {
    meta.erase(id);
    bases().erase(id);
}

const Json* VelmoraSync::baseOf(const QString& id) {
    const Meta* entry = meta.find(id);
    return entry ? bases().baseFor(id, entry->version) : nullptr;
}

void VelmoraSync::setStatus(SyncStatus status) {
    if (status_ == status)
        return;
    status_ = status;
    emit statusChanged(status);
}

void VelmoraSync::raiseConflictRevision() {
    ++conflictRevision_;
    emit conflictRevisionChanged(conflictRevision_);
}

void VelmoraSync::addConflict(SyncConflict conflict) {
    std::erase_if(conflicts, [&](const SyncConflict& c) { return c.id == conflict.id; });
    conflicts.push_back(std::move(conflict));
    raiseConflictRevision();
}
