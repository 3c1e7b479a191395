#pragma once

#include <QString>
#include <Qt>

// Every user-visible text exists in Arabic and English; the view picks one with the interface language when it
// draws. These are the only places that choose between the two.

// The English text when english is true, the Arabic one otherwise.
inline QString pick(bool english, const QString& ar, const QString& en) {
    return english ? en : ar;
}

// The reading direction of the interface language: right to left for Arabic.
inline Qt::LayoutDirection textDirection(bool english) {
    return english ? Qt::LeftToRight : Qt::RightToLeft;
}

// A user-visible text in both languages, kept whole until drawing time.
struct Bilingual {
    QString ar;
    QString en;
    QString in(bool english) const { return pick(english, ar, en); }
    bool operator==(const Bilingual&) const = default;
};

// A piece that reads left to right (a time such as "9:00 AM", a username) set into a text of either direction:
// wrapped in a left-to-right isolate so the Arabic around it cannot reorder its parts.
inline QString ltrIsolate(const QString& text) {
    return QChar(0x2066) + text + QChar(0x2069);
}
