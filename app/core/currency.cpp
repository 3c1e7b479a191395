/*
 * Holds the built-in currencies in one constant table and finds rows in it by code or by symbol.
 * Both lookups scan from the top and stop at the first match, so row order decides between equal
 * keys. They differ on a miss: a code lookup falls back to the first row, while a symbol lookup
 * reports that nothing was found. Results refer to the table's own rows rather than copies, so
 * callers neither free nor change them.
 */
#include "core/currency.h"

const std::array<WorldCurrency, 24>& worldCurrencies() {
    // Built once, on the first call, and kept until the program ends, so references and pointers
    // to rows stay valid between calls. The size must match the rows: with 25 declared and 24
    // written, the last row would have an empty code and a rate of 0, and an empty code would then
    // find it instead of the dollar. A rate counts units per dollar, so at 3.75 an amount of 375
    // riyals equals 100 dollars.
    static const std::array<WorldCurrency, 24> table{{
        {QStringLiteral("USD"), QStringLiteral("$"), QStringLiteral("الدولار الأمريكي (USD)"),
         QStringLiteral("US Dollar (USD)"), 1.0},
        {QStringLiteral("ILS"), QStringLiteral("₪"), QStringLiteral("الشيكل الإسرائيلي (ILS)"),
         QStringLiteral("Israeli Shekel (ILS)"), 3.55},
        {QStringLiteral("EUR"), QStringLiteral("€"), QStringLiteral("اليورو الأوروبي (EUR)"),
         QStringLiteral("Euro (EUR)"), 0.92},
        {QStringLiteral("GBP"), QStringLiteral("£"), QStringLiteral("الجنيه الإسترليني (GBP)"),
         QStringLiteral("British Pound (GBP)"), 0.79},
        {QStringLiteral("JOD"), QStringLiteral("د.أ"), QStringLiteral("الدينار الأردني (JOD)"),
         QStringLiteral("Jordanian Dinar (JOD)"), 0.71},
        {QStringLiteral("EGP"), QStringLiteral("ج.م"), QStringLiteral("الجنيه المصري (EGP)"),
         QStringLiteral("Egyptian Pound (EGP)"), 49.5},
        {QStringLiteral("SAR"), QStringLiteral("ر.س"), QStringLiteral("الريال السعودي (SAR)"),
         QStringLiteral("Saudi Riyal (SAR)"), 3.75},
        {QStringLiteral("AED"), QStringLiteral("د.إ"), QStringLiteral("الدرهم الإماراتي (AED)"),
         QStringLiteral("UAE Dirham (AED)"), 3.67},
        {QStringLiteral("KWD"), QStringLiteral("د.ك"), QStringLiteral("الدينار الكويتي (KWD)"),
         QStringLiteral("Kuwaiti Dinar (KWD)"), 0.31},
        {QStringLiteral("QAR"), QStringLiteral("ر.ق"), QStringLiteral("الريال القطري (QAR)"),
         QStringLiteral("Qatari Riyal (QAR)"), 3.64},
        {QStringLiteral("BHD"), QStringLiteral("د.ب"), QStringLiteral("الدينار البحريني (BHD)"),
         QStringLiteral("Bahraini Dinar (BHD)"), 0.38},
        {QStringLiteral("OMR"), QStringLiteral("ر.ع"), QStringLiteral("الريال العماني (OMR)"),
         QStringLiteral("Omani Rial (OMR)"), 0.38},
        {QStringLiteral("TRY"), QStringLiteral("₺"), QStringLiteral("الليرة التركية (TRY)"),
         QStringLiteral("Turkish Lira (TRY)"), 34.5},
        {QStringLiteral("CAD"), QStringLiteral("C$"), QStringLiteral("الدولار الكندي (CAD)"),
         QStringLiteral("Canadian Dollar (CAD)"), 1.39},
        {QStringLiteral("AUD"), QStringLiteral("A$"), QStringLiteral("الدولار الأسترالي (AUD)"),
         QStringLiteral("Australian Dollar (AUD)"), 1.52},
        {QStringLiteral("CHF"), QStringLiteral("CHF"), QStringLiteral("الفرنك السويسري (CHF)"),
         QStringLiteral("Swiss Franc (CHF)"), 0.88},
        {QStringLiteral("JPY"), QStringLiteral("¥"), QStringLiteral("الين الياباني (JPY)"),
         QStringLiteral("Japanese Yen (JPY)"), 153.0},
        {QStringLiteral("CNY"), QStringLiteral("¥"), QStringLiteral("اليوان الصيني (CNY)"),
         QStringLiteral("Chinese Yuan (CNY)"), 7.24},
        {QStringLiteral("MAD"), QStringLiteral("د.م"), QStringLiteral("الدرهم المغربي (MAD)"),
         QStringLiteral("Moroccan Dirham (MAD)"), 9.9},
        {QStringLiteral("DZD"), QStringLiteral("د.ج"), QStringLiteral("الدينار الجزائري (DZD)"),
         QStringLiteral("Algerian Dinar (DZD)"), 134.0},
        {QStringLiteral("TND"), QStringLiteral("د.ت"), QStringLiteral("الدينار التونسي (TND)"),
         QStringLiteral("Tunisian Dinar (TND)"), 3.12},
        {QStringLiteral("IQD"), QStringLiteral("د.ع"), QStringLiteral("الدينار العراقي (IQD)"),
         QStringLiteral("Iraqi Dinar (IQD)"), 1310.0},
        {QStringLiteral("SYP"), QStringLiteral("ل.س"), QStringLiteral("الليرة السورية (SYP)"),
         QStringLiteral("Syrian Pound (SYP)"), 13000.0},
        {QStringLiteral("LBP"), QStringLiteral("ل.ل"), QStringLiteral("الليرة اللبنانية (LBP)"),
         QStringLiteral("Lebanese Pound (LBP)"), 89500.0},
    }};
    return table;
}

const WorldCurrency& usDollar() {
    // Relies on the dollar staying the first row; moving another currency there would also change
    // the fallback of currencyByCode.
    return worldCurrencies()[0];
}

const WorldCurrency& currencyByCode(QStringView code) {
    for (const WorldCurrency& c : worldCurrencies())
        if (c.code == code)
            return c;
    // An unknown code is indistinguishable from a real "USD" here, so a caller that must tell them
    // apart has to compare the returned row's code with its own: "usd" comes back as "USD".
    return usDollar();
}

// Symbols, unlike codes, are not unique: "¥" stands in both the JPY and CNY rows, and JPY comes
// first, so the yuan can't be reached this way.
const WorldCurrency* currencyBySymbol(QStringView symbol) {
    for (const WorldCurrency& c : worldCurrencies())
        if (c.symbol == symbol)
            return &c;
    return nullptr;
}
