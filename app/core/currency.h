#pragma once

#include <QString>

#include <array>

// One of the 24 built-in currencies. Every currency held anywhere in the app is a row of
// worldCurrencies(), so two currencies are the same exactly when their codes are equal.
struct WorldCurrency {
    QString code;   // ISO 4217, the key of the currency everywhere
    QString symbol; // written after amounts
    QString nameAr;
    QString nameEn;
    double usdRate; // built-in fallback: units per one US dollar
};

inline bool operator==(const WorldCurrency& a, const WorldCurrency& b) {
    return a.code == b.code;
}

// The table in its fixed order: the order of every currency picker and of the rates in the document.
const std::array<WorldCurrency, 24>& worldCurrencies();

// The first row whose code equals code exactly (case-sensitive); the US dollar row otherwise,
// including for a null or empty code.
const WorldCurrency& currencyByCode(QStringView code);

// The first row with that symbol ("¥" is the yen's), or nullptr.
const WorldCurrency* currencyBySymbol(QStringView symbol);

const WorldCurrency& usDollar();
