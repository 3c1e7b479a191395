#pragma once

#include "core/bilingual.h"

#include <QDate>
#include <QString>

struct NotebookData;

// The plain-text summary of a day that the assistant chip copies for pasting into a free AI assistant.
namespace settings {

// The shortest decimal that reads back as the same double, always with a decimal point: 100 → "100.0",
// 92.5 → "92.5", 0.1 → "0.1". Very large or very small values are written with an exponent (1e+21, 1e-7).
QString shortestDecimal(double value);

// Five lines, each ended by a line feed: the day's long date; its visible tasks, each followed by its inside
// tasks ("، " between them); its appointments as "slot: title" ("، "); every account as "name: balance symbol"
// (" | "); the request for help. Labels and the request in the interface language; titles, names and
// symbols as stored. Done and open tasks are listed alike.
QString assistantSummary(const NotebookData& data, const QDate& day, bool english);

// The confirmation after copying, naming the assistant's web address; shown a little longer than other
// notices, since it names an address to open.
Bilingual summaryCopiedMessage(const QString& assistantUrl);
inline constexpr int kSummaryCopiedMessageMs = 5'000;

// The header chip's text.
Bilingual assistantChipText();

} // namespace settings
