// The account operations of the sync engine: sign-up, sign-in, profile, trash and deletion over the server
// client. Each passes a failure on unchanged, so the caller can show authErrorText of it.

#include "sync/velmora_sync.h"

#include <QPointer>

#include <stdexcept>

namespace {

std::string trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

// The token of a call that needs one; signed out there is nothing to ask the server.
QString requireToken(const VelmoraSync& sync) {
    if (!sync.token)
        throw ApiException(401, "unauthorized", Json::object());
    return *sync.token;
}

} // namespace

QCoro::Task<Json> VelmoraSync::signupStart(QString username, QString displayName) {
    Json body = Json::object();
    body["username"] = trimmed(username);
    body["displayName"] = trimmed(displayName);
    co_return co_await api_->call(QStringLiteral("POST"), QStringLiteral("/v1/signup/start"), std::move(body));
}

QCoro::Task<> VelmoraSync::signupFinish(QString enrollId, QString code) {
    Json body = Json::object();
    body["enrollId"] = enrollId.toStdString();
    body["code"] = trimmed(code);
    body["device"] = deviceName().toStdString();
    QPointer<VelmoraSync> self(this);
    const Json answer = co_await api_->call(QStringLiteral("POST"), QStringLiteral("/v1/signup/finish"), body);
    if (self)
        signedInWith(answer, false);
}

QCoro::Task<> VelmoraSync::login(QString username, QString code) {
    Json body = Json::object();
    body["username"] = trimmed(username);
    body["code"] = trimmed(code);
    body["device"] = deviceName().toStdString();
    QPointer<VelmoraSync> self(this);
    const Json answer = co_await api_->call(QStringLiteral("POST"), QStringLiteral("/v1/login"), body);
    if (self)
        signedInWith(answer, true);
}

QCoro::Task<> VelmoraSync::deleteAccount(QString code) {
    const QString asked = requireToken(*this);
    Json body = Json::object();
    body["code"] = trimmed(code);
    QPointer<VelmoraSync> self(this);
    co_await api_->call(QStringLiteral("POST"), QStringLiteral("/v1/account/delete"), body, asked);
    if (!self)
        co_return;
    resetAccount();
    mode.reset();
    save();
}

QCoro::Task<> VelmoraSync::updateProfile(QString displayName, bool showUsername) {
    const QString asked = requireToken(*this);
    Json body = Json::object();
    body["displayName"] = trimmed(displayName);
    body["showUsername"] = showUsername;
    QPointer<VelmoraSync> self(this);
    const Json answer = co_await api_->call(QStringLiteral("POST"), QStringLiteral("/v1/profile"), body, asked);
    // An answer for an account that was signed out meanwhile is not this device's profile any more.
    if (!self || token != asked)
        co_return;
    takeProfile(answer);
    save();
}

QCoro::Task<std::vector<Json>> VelmoraSync::fetchTrash() {
    const QString asked = requireToken(*this);
    const Json answer = co_await api_->call(QStringLiteral("GET"), QStringLiteral("/v1/trash"), std::nullopt, asked);
    std::vector<Json> items;
    const auto it = answer.find("items");
    if (it != answer.end() && it->is_array())
        for (const Json& item : *it)
            if (item.is_object())
                items.push_back(item);
    co_return items;
}

QCoro::Task<> VelmoraSync::restoreFromTrash(QString id) {
    const QString asked = requireToken(*this);
    Json body = Json::object();
    body["id"] = id.toStdString();
    QPointer<VelmoraSync> self(this);
    co_await api_->call(QStringLiteral("POST"), QStringLiteral("/v1/trash/restore"), body, asked);
    if (self)
        co_await sync();
}
