/*
 * Builds a NotebookData of random records from one std::mt19937 generator that starts from the
 * caller's seed. randomNotebook creates the generator and hands it by reference to the helpers, so
 * they all advance one sequence: a draw added or removed shifts the values drawn after it, and a
 * given seed then yields another notebook. The file-local helpers make texts, day keys, dates and
 * nested tasks, while awkwardDouble supplies the doubles and can also be called on its own.
 */
#include "random_notebook.h"

#include <cmath>
#include <limits>

namespace {
// Each piece is read up to its terminating zero, so a zero character inside one would cut it
// short.
const char16_t* const kPieces[] = {
    u"اشتري خبز", u"موعد الطبيب", u"Buy milk",   u"Meeting",     u"🚨",         u"🔥",           u"⭐",
    u"📌",         u"📓✨",          u"\"quoted\"", u"back\\slash", u"tab\there", u"line\nbreak", u"\u0001\u001f",
    u"\u007f",    u"é",           u"日本",       u"/",           u" ",         u"𝄞",           u"\U0001F600",
    u"ر.س",       u"\u200f",      u"",
};

QString randomText(std::mt19937& rng, bool allowLoneSurrogate = true) {
    std::uniform_int_distribution<int> count(0, 4), pick(0, int(std::size(kPieces)) - 1), odd(0, 40);
    QString out;
    for (int i = count(rng); i > 0; --i)
        out += QString::fromUtf16(kPieces[pick(rng)]);
    // Appended last, the half has no partner to complete the pair. About one text in 41 ends this
    // way.
    if (allowLoneSurrogate && odd(rng) == 0)
        out += QChar(char16_t(0xD83D)); // half of an emoji
    return out;
}

// Month and day are not zero-padded: 2024, 3 and 7 give 2024-3-7. Days stop at 28, which exists in
// every month.
QString dayKey(std::mt19937& rng) {
    std::uniform_int_distribution<int> y(2020, 2030), m(1, 12), d(1, 28);
    return QStringLiteral("%1-%2-%3").arg(y(rng)).arg(m(rng)).arg(d(rng));
}

// An absent text and a present but empty one are different results, and both occur, since
// randomText may pick no pieces.
std::optional<QString> maybeText(std::mt19937& rng) {
    if (std::bernoulli_distribution(0.5)(rng))
        return randomText(rng);
    return std::nullopt;
}

std::unique_ptr<TaskItem> randomTask(std::mt19937& rng, int depth) {
    TaskList inside;
    // Top-level tasks start at depth 0 and the recursion ends at depth 3, so a tree has at most
    // four levels.
    if (depth < 3 && std::bernoulli_distribution(0.2)(rng)) {
        for (int i = std::uniform_int_distribution<int>(1, 3)(rng); i > 0; --i)
            inside.push_back(randomTask(rng, depth + 1));
    }
    return std::make_unique<TaskItem>(
        randomText(rng), randomText(rng), randomText(rng), std::bernoulli_distribution(0.5)(rng), std::move(inside),
        std::bernoulli_distribution(0.3)(rng) ? std::optional(dayKey(rng)) : std::nullopt);
}

LocalDateTime randomDate(std::mt19937& rng) {
    std::uniform_int_distribution<int> y(1999, 2040), mo(1, 12), d(1, 28), h(0, 23), mi(0, 59), us(0, 999);
    const bool micros = std::bernoulli_distribution(0.5)(rng);
    return LocalDateTime(y(rng), mo(rng), d(rng), h(rng), mi(rng), mi(rng), us(rng), micros ? us(rng) : 0);
}
} // namespace

double awkwardDouble(std::mt19937& rng) {
    // Some entries are stored as a neighbour of what is written: 9007199254740993.0 is 2^53 + 1,
    // which a double cannot hold, and becomes 9007199254740992.
    static const double fixed[] = {0.0,
                                   -0.0,
                                   0.1,
                                   0.2 + 0.1,
                                   1.0 / 3,
                                   1e20,
                                   1e21,
                                   1e-5,
                                   1e-7,
                                   5e-324,
                                   1e15,
                                   1e16,
                                   123456789012345678.0,
                                   9007199254740993.0,
                                   3.75,
                                   -49.5,
                                   89500.0,
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::min(),
                                   2.5e-308,
                                   100.25,
                                   0.005};
    std::uniform_int_distribution<int> kind(0, 3);
    switch (kind(rng)) {
    case 0:
        return fixed[std::uniform_int_distribution<int>(0, int(std::size(fixed)) - 1)(rng)];
    case 1:
        return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
    case 2:
        // Gives at most two decimals: a draw of 12345.6 rounds to 12346 and becomes 123.46.
        return std::round(std::uniform_real_distribution<double>(0, 1e5)(rng)) / 100;
    default: {
        const double mantissa = std::uniform_real_distribution<double>(1, 10)(rng);
        // The exponent range keeps the result finite and above zero: at most 10 * 2^1020, below
        // the overflow at 2^1024, and at least 2^-1070, above the smallest subnormal, 2^-1074.
        return std::ldexp(mantissa, std::uniform_int_distribution<int>(-1070, 1020)(rng));
    }
    }
}

NotebookData randomNotebook(std::uint32_t seed, int scale) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution coin(0.5);
    // scale must not be negative, because the distribution needs its lower bound at or below its
    // upper one.
    std::uniform_int_distribution<int> upTo(0, scale);
    NotebookData d;
    d.isEnglish = coin(rng);
    d.paperTheme = std::uniform_int_distribution<int>(0, 2)(rng);
    if (coin(rng))
        d.weekStart = std::uniform_int_distribution<int>(1, 7)(rng);
    d.defaultCurrency = &worldCurrencies()[std::uniform_int_distribution<int>(0, 23)(rng)];
    d.aiEnabled = coin(rng);
    d.aiProvider = QString::fromUtf8(notebook::aiProviders[std::uniform_int_distribution<int>(0, 2)(rng)]);
    d.autoStart = coin(rng);
    d.trayHintShown = coin(rng);

    for (int day = upTo(rng); day > 0; --day) {
        // Looking up the day already creates it, so a count of 0 leaves a day with an empty list,
        // and a day drawn twice gets both batches.
        TaskList& list = d.tasks[dayKey(rng)];
        for (int i = std::uniform_int_distribution<int>(0, 4)(rng); i > 0; --i)
            list.push_back(randomTask(rng, 0));
    }
    for (int day = upTo(rng); day > 0; --day) {
        AppointmentList& list = d.appointments[dayKey(rng)];
        for (int i = std::uniform_int_distribution<int>(0, 3)(rng); i > 0; --i)
            list.push_back(std::make_unique<AppointmentItem>(
                randomText(rng), QStringLiteral("09:00 AM"), std::uniform_int_distribution<int>(0, 2)(rng),
                randomText(rng), maybeText(rng),
                coin(rng) ? std::optional(std::uniform_int_distribution<int>(0, 23)(rng)) : std::nullopt,
                coin(rng) ? std::uniform_int_distribution<int>(0, 59)(rng) : 0));
    }
    for (auto& [code, rate] : d.rates)
        if (coin(rng)) {
            // Both 0.0 and -0.0 end up as 1.0 below, while 5e-324 is above zero and stays.
            const double value = std::abs(awkwardDouble(rng));
            rate = value > 0 ? value : 1.0; // only positive rates load
        }
    if (coin(rng))
        d.ratesUpdated = randomDate(rng);
    // With scale 20 this makes 1 to 6 accounts; even scale 0 makes one.
    for (int i = upTo(rng) / 4 + 1; i > 0; --i)
        d.accounts.push_back(std::make_unique<WalletAccount>(
            randomText(rng), randomText(rng), worldCurrencies()[std::uniform_int_distribution<int>(0, 23)(rng)],
            awkwardDouble(rng)));
    // Runs once more than the quotient, so at least one amount is set. A repeated key overwrites
    // the earlier amount.
    for (int i = upTo(rng) / 4; i >= 0; --i)
        d.savings[coin(rng) ? worldCurrencies()[std::uniform_int_distribution<int>(0, 23)(rng)].code
                            : randomText(rng)] = awkwardDouble(rng);
    for (int i = upTo(rng); i > 0; --i) {
        const bool transfer = coin(rng);
        // Both transfer fields hang on the one flag, so they are present or absent together.
        d.transactions.push_back(std::make_unique<WalletTransaction>(
            randomText(rng), awkwardDouble(rng), randomText(rng), coin(rng), randomText(rng), randomText(rng),
            randomText(rng), randomText(rng), coin(rng), transfer ? std::optional(randomText(rng)) : std::nullopt,
            transfer ? std::optional(awkwardDouble(rng)) : std::nullopt, maybeText(rng)));
    }
    for (int i = upTo(rng) / 4; i > 0; --i) {
        PaymentList payments;
        // A count of 0 is allowed, so some plans have no payments.
        for (int p = std::uniform_int_distribution<int>(0, 5)(rng); p > 0; --p)
            payments.push_back(
                std::make_unique<InstallmentPayment>(awkwardDouble(rng), randomDate(rng), coin(rng), maybeText(rng)));
        d.installments.push_back(std::make_unique<InstallmentPlan>(randomText(rng), randomText(rng), randomText(rng),
                                                                   awkwardDouble(rng), std::move(payments)));
    }
    return d;
}
