#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

struct WalletTransaction;

// Amount entry and money text: how typed amounts are read, how amounts and transaction dates are written.
// Plain functions without state; the wallet dialogs, the history and the report call them.
namespace wallet {

// Reads an amount typed with Western, Arabic-Indic or Eastern Arabic-Indic digits. "٫" is the decimal point;
// "٬", "," and the ASCII space are thousands separators and are dropped. Yields nothing for anything that is
// not a finite decimal number (the caller warns and keeps its dialog open).
std::optional<double> parseAmount(const QString& text);

// The amount with exactly two decimals, rounded from the double's exact binary value, a binary halfway value
// rounded away from zero, a leading "-" on every negative value (also -0.00), Western digits, no grouping.
QString amountText(double amount);

// The amount rounded to the cent, halves away from zero: what a computed balance is kept as.
double roundToCents(double amount);

// amount, " ", symbol: balances, savings, plan amounts, totals.
QString money(double amount, const QString& symbol);
// "-" for an expense, "+" otherwise, then money: the amount of a history line that is not a transfer.
QString signedMoney(double amount, const QString& symbol, bool isExpense);
// amount, " ", symbol, " → ", received, " ", receiving symbol: a transfer's history line.
QString transferMoney(double amount, const QString& symbol, double received, const QString& toSymbol);
// An exchange rate with exactly four decimals.
QString rateText(double rate);

// day/month/year without leading zeros, e.g. 5/3/2025.
QString fmtDate(const QDate& date);
QString fmtDate(const QDateTime& dateTime);
// Today's local date as a transaction date text (the app's clock when no time is given).
QString todayStamp(const QDateTime& now);
QString todayStamp();

// Reads a transaction date text (d/m/yyyy, ASCII digits, one or two for day and month). Out-of-range day and
// month carry over as calendar arithmetic does: 31/2 is early March, month 13 is January of the next year,
// day 0 is the last day of the previous month.
std::optional<QDate> parseTxDate(const QString& text);

// parseTxDate of the transaction's date, read once per date text and kept on the transaction.
std::optional<QDate> bookingDay(const WalletTransaction& tx);

} // namespace wallet
