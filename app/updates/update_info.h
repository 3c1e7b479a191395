#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// A newer version the update server offers: what the manifest said, with the installer's address made absolute.
struct UpdateInfo {
    QString version;
    QString installerUrl; // always https
    QString notesAr;      // empty when the manifest has none
    QString notesEn;
};

namespace updates {

// The version of this build ("1.0.0").
QString runningVersion();

// Negative, 0 or positive as remote is older than, equal to or newer than running. Each version is split at
// ".", "+" and "-"; the first three pieces are read as decimal numbers (a piece that is not one counts as 0, a
// missing one too) and compared in order. So 1.0.1 and 1.1 are newer than 1.0.0, 1.0 and 1.0.0+5 are equal.
int compareVersions(QStringView remote, QStringView running);
inline int compareVersions(QStringView remote) {
    return compareVersions(remote, runningVersion());
}

// A version text that can stand in a file name: letters, digits, ".", "_", "+" and "-", at most 64 of them.
// The installer is saved under a name made from the version, so anything else (a slash, "..\") is refused.
bool isPlainVersionText(QStringView version);

// Reads the manifest body fetched from manifestUrl: strict UTF-8, a JSON object whose "version" and "windows"
// are texts (the notes, when present, too). Gives an offer only for a version newer than running, with
// "windows" resolved against the manifest's address (its query dropped) and only when that gives an https
// address. Anything else, including a value of the wrong type, gives nothing.
std::optional<UpdateInfo> parseManifest(const QByteArray& body, const QUrl& manifestUrl, QStringView running);

// The manifest request: the manifest address with "?t=" and the time in milliseconds, so no cache answers.
QUrl manifestRequestUrl(const QUrl& manifestUrl, qint64 epochMillis);

} // namespace updates
