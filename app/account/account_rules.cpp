/*
 * Pure text functions behind the account form: they normalise what was typed, judge it before a
 * request goes out, and shape the key and picture of a pending sign-up for display. The checks run
 * on normalised text, so capitals, a leading "@" and extra spaces are not errors by themselves.
 * Apart from the compiled patterns, which are built once, nothing is kept between calls.
 */
#include "account/account_rules.h"

namespace account {

const QRegularExpression& usernamePattern() {
    static const QRegularExpression pattern(QStringLiteral("^(?!\\.)(?!.*\\.\\.)[a-z0-9_.]{3,20}$"));
    return pattern;
}

QString normalisedUsername(const QString& typed) {
    QString name = typed.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    return name.toLower();
}

QString normalisedDisplayName(const QString& typed) {
    static const QRegularExpression whiteRun(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return typed.trimmed().replace(whiteRun, QStringLiteral(" "));
}

std::optional<ApiException> localAccountProblem(const QString& username, const QString& displayName) {
    const QString name = normalisedUsername(username);
    // The pattern lets a trailing dot through, so it is refused here: "abu." matches but still
    // gives bad_username. The username is judged first, so it is the one reported when both fields
    // are wrong.
    if (!usernamePattern().match(name).hasMatch() || name.endsWith(QLatin1Char('.')))
        return ApiException(400, "bad_username", Json::object());
    // Length in code points, so a letter outside the basic plane counts once.
    const auto length = normalisedDisplayName(displayName).toUcs4().size();
    if (length < 2 || length > kDisplayNameMaxLength)
        return ApiException(400, "bad_name", Json::object());
    return std::nullopt;
}

bool isUsernameCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.' ||
           u == '@';
}

QString keepUsernameCharacters(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (isUsernameCharacter(c))
            kept.append(c);
    return kept;
}

QString groupedSetupKey(const QString& secret) {
    QStringList groups;
    // mid stops at the end of the text, so ten characters give groups of 4, 4 and 2.
    for (qsizetype i = 0; i < secret.size(); i += 4)
        groups << secret.mid(i, 4);
    return groups.join(QLatin1Char(' '));
}

QByteArray dataUrlBytes(const QString& dataUrl) {
    // Without a comma lastIndexOf gives -1, so mid(0) takes the whole string as base64.
    const QString payload = dataUrl.mid(dataUrl.lastIndexOf(QLatin1Char(',')) + 1);
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

QString profilePreviewName(const QString& typedName, const QString& username, bool showUsername) {
    const QString name = typedName.trimmed();
    QString shown = name.isEmpty() ? QStringLiteral("…") : name;
    // The handle reads left to right inside a right-to-left line too.
    if (showUsername)
        shown += QStringLiteral(" \u2066(@") + username + QStringLiteral(")\u2069");
    return shown;
}

} // namespace account
