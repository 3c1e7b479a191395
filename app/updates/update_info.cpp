/*
 * Turns a fetched manifest into an offer or into nothing, and builds the address the manifest is
 * requested from. parseManifest puts the body through checks on its JSON, the member types, the
 * version and the installer address, and gives an UpdateInfo only when they all hold.
 * compareVersions decides what counts as newer here and again in installUpdate, just before the
 * download.
 */
#include "updates/update_info.h"

#include "core/deployment.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <array>

namespace updates {
namespace {

// The loop runs one step past the last character, so the end of the text closes the last piece as
// a separator does. "1.2-rc.3" gives {1, 2, 0}: "rc" is no number, and reading stops after three
// pieces.
std::array<qint64, 3> versionNumbers(QStringView version) {
    std::array<qint64, 3> numbers{0, 0, 0};
    int index = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= version.size() && index < 3; ++i) {
        if (i < version.size() && version[i] != u'.' && version[i] != u'+' && version[i] != u'-')
            continue;
        bool ok = false;
        const qint64 value = version.mid(start, i - start).toLongLong(&ok, 10);
        numbers[index++] = ok ? value : 0;
        start = i + 1;
    }
    return numbers;
}

// A JSON member that must be a text when present: nullopt when absent, throws on any other type.
std::optional<QString> optionalText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>()); // a non-text throws type_error
}

} // namespace

QString runningVersion() {
    return deployment::version();
}

// Pieces compare as numbers, not as text: 1.10 is newer than 1.9 because 10 is above 9.
int compareVersions(QStringView remote, QStringView running) {
    const auto a = versionNumbers(remote);
    const auto b = versionNumbers(running);
    for (int i = 0; i < 3; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

bool isPlainVersionText(QStringView version) {
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z._+-]{1,64}$"));
    return plain.match(version).hasMatch();
}

std::optional<UpdateInfo> parseManifest(const QByteArray& body, const QUrl& manifestUrl, QStringView running) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(body);
    if (utf8.hasError())
        return std::nullopt;
    // The last argument turns parse exceptions off. This call stands outside the try, so malformed
    // JSON has to come back as a discarded value.
    const nlohmann::json doc = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    try {
        const std::optional<QString> version = optionalText(doc, "version");
        const std::optional<QString> windows = optionalText(doc, "windows");
        const std::optional<QString> notesAr = optionalText(doc, "notes_ar");
        const std::optional<QString> notesEn = optionalText(doc, "notes_en");
        if (!version || !windows || compareVersions(*version, running) <= 0 || !isPlainVersionText(*version))
            return std::nullopt;
        // With a manifest path /a/b.json, "c.exe" resolves to /a/c.exe, while an absolute address
        // replaces the base.
        QUrl base = manifestUrl;
        base.setQuery(QString());
        base.setFragment(QString());
        const QUrl installer = base.resolved(QUrl(*windows, QUrl::StrictMode));
        const QString address = installer.toString(QUrl::FullyEncoded);
        if (!installer.isValid() || installer.host().isEmpty() || !address.startsWith(QLatin1String("https://")))
            return std::nullopt;
        return UpdateInfo{*version, address, notesAr.value_or(QString()), notesEn.value_or(QString())};
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// setQuery replaces the whole query, so one already in manifestUrl is lost.
QUrl manifestRequestUrl(const QUrl& manifestUrl, qint64 epochMillis) {
    QUrl url = manifestUrl;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("t"), QString::number(epochMillis));
    url.setQuery(query);
    return url;
}

} // namespace updates
