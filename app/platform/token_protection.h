#pragma once

#include <QString>

#include <optional>

// Protection of the account token at rest, with the current user's secret of the platform: on Windows the
// user's data-protection facility, elsewhere AES-256-GCM with a per-user key kept outside the data folder.
// The protected form is printable text, stored as it is in the sync state file.
namespace token_protection {

// The protected text, or none when the platform could not protect it (the token must then not be stored).
std::optional<QString> protect(const QString& token);

// The token inside a protected text, or none when the text is not one this user's platform protected
// (a token from an older file, stored in the clear, is such a text).
std::optional<QString> unprotect(const QString& stored);

} // namespace token_protection
