#pragma once

#include "sync/velmora_api.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <optional>

// The rules of the account form, without widgets: how a sign-up or sign-in ends, the local checks of the
// username and display name, what the username field lets through, and how the setup key and QR code of a
// pending sign-up are shown.
namespace account {

// How the welcome screen or the account form finishes.
enum class AuthOutcome {
    guest,         // use without an account (welcome screen only)
    signedUp,      // a new account was created
    loggedIn,      // signed in on a device without notebook data
    loggedInMerge, // signed in; this device's data merges into the account
    loggedInLeave, // signed in; this device's data is set aside and the notebook starts empty
};

// 3 to 20 of a-z, 0-9, "_" and ".", not starting with "." and without two dots in a row.
const QRegularExpression& usernamePattern();

constexpr int kUsernameMaxLength = 20;
constexpr int kDisplayNameMaxLength = 40;

// The username typed with an optional leading "@" and capitals, as the server reads it: trimmed, the first "@"
// removed, lower case.
QString normalisedUsername(const QString& typed);
// The display name as the server keeps it: trimmed, every run of white space folded to one space.
QString normalisedDisplayName(const QString& typed);

// The error the server would answer for these two fields ("bad_username", "bad_name"; status 400, empty body),
// or none when both are acceptable. Checked before any request is sent.
std::optional<ApiException> localAccountProblem(const QString& username, const QString& displayName);

// What the username field lets through: A-Z, a-z, 0-9, "_", "." and "@"; everything else typed or pasted is
// dropped.
bool isUsernameCharacter(QChar c);
QString keepUsernameCharacters(const QString& text);

// The setup key cut into groups of four, joined by single spaces ("ABCD EFGH IJ").
QString groupedSetupKey(const QString& secret);
// The image bytes of a data URL: the part after its last comma, decoded from base64 (empty when malformed).
QByteArray dataUrlBytes(const QString& dataUrl);

// The name in the profile preview: the typed name trimmed (or "…" when empty), then " (@username)" when the
// username is shown, the handle isolated left to right.
QString profilePreviewName(const QString& typedName, const QString& username, bool showUsername);

} // namespace account
