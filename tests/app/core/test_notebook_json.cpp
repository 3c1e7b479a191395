/*
 * Compares the notebook's own JSON writer and reader with nlohmann's, byte for byte and record for
 * record, on fixed, random and very large documents. A text usually goes through both readers, and
 * the notebooks are compared by encoding them again. The tables fix which wrong types are skipped
 * and which make a load throw, and a throw keeps what was read before it. Loads in parallel and on
 * prepared threads must give the same notebook and the same error as a load in order. The last
 * tests look at memory: shared texts, no spare capacity, and a document that can be loaded twice.
 */
#include "core/document_reader.h"
#include "core/notebook_json.h"
#include "core/reading_threads.h"
#include "core/record_reader.h"

#include "support/heavy_notebook.h"
#include "support/random_notebook.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using nlohmann::ordered_json;

namespace {
QByteArray golden(const char* name) {
    QFile f(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/app/core/data/" + name);
    // Stops the program, because a comparison with a missing file would only report a difference
    // in text.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", name);
    return f.readAll();
}

QByteArray bytes(const std::string& s) {
    // Passes the length along, so a NUL inside the text does not cut it short.
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Equal texts, or the neighbourhood of the first difference (documents are too long for QCOMPARE's excerpt).
QByteArray firstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return {};
    // Starts up to 60 characters before the difference: for i = 100 the excerpt covers 40 to 159.
    // When one text is the beginning of the other, i is the shorter length, so neither substr
    // starts past the end.
    const std::size_t from = i < 60 ? 0 : i - 60;
    return bytes(a.substr(from, 120)) + "\n<<<>>>\n" + bytes(b.substr(from, 120));
}

NotebookData loadText(const std::string& text) {
    NotebookData data;
    // The document is a temporary and is gone after this statement, so the loaded records must own
    // their texts. What loadFrom throws passes through to the caller.
    notebook::loadFrom(data, *notebook::Document::parse(text));
    return data;
}

// Loads text through both readers (simdjson for the file, nlohmann for server data) and checks they agree.
NotebookData loadBoth(const std::string& text) {
    NotebookData viaNlohmann;
    notebook::loadFrom(viaNlohmann, ordered_json::parse(text));
    NotebookData viaDocument = loadText(text);
    // Records without an id get a new one from each reader; those ids are not compared.
    static const QRegularExpression madeId(R"re("(t|a|tx)_\d+_\d+")re");
    auto masked = [](const NotebookData& d) {
        return QString::fromStdString(notebook::toJson(d)).replace(madeId, "id");
    };
    // qFatal rather than a QVERIFY, which cannot be used in a function that returns a value.
    if (masked(viaNlohmann) != masked(viaDocument))
        qFatal("the two readers disagree on %s", text.c_str());
    return viaDocument;
}

// The document around one member, the rest as a fresh notebook would have it.
std::string withMember(const char* member, const char* json) {
    // withMember("tasks", "[1,2]") gives {"version":1,"tasks":[1,2]}. The value is inserted as it
    // stands, so it must be valid JSON.
    return std::string(R"({"version":1,")") + member + "\":" + json + "}";
}
} // namespace

class TestNotebookJson : public QObject {
    Q_OBJECT
private slots:
    void firstRunDocumentIsExact() {
        NotebookData data;
        notebook::addStartDefaults(data);
        // The direct writer and the object dumped by nlohmann with an indent of 1 must both give
        // the golden bytes.
        QCOMPARE(bytes(notebook::toJson(data)), golden("first_run.json"));
        QCOMPARE(bytes(notebook::toJsonObject(data).dump(1)), golden("first_run.json"));

        NotebookData english;
        // The language and the currency are set first because addStartDefaults reads them for the
        // account it makes.
        english.isEnglish = true;
        english.defaultCurrency = &currencyByCode(u"EUR");
        notebook::addStartDefaults(english);
        QCOMPARE(english.accounts.front()->name, QString("Main Account"));
        QCOMPARE(english.accounts.front()->currency->code, QString("EUR"));
        QCOMPARE(english.savings.begin()->first, QString("USD")); // always dollars, whatever the default
    }

    void writerMatchesNlohmannByteForByte_data() {
        QTest::addColumn<uint>("seed");
        // The seed is the row's name, so a failing notebook can be made again by running that
        // single row.
        for (uint seed = 1; seed <= 60; ++seed)
            QTest::newRow(QByteArray::number(seed).constData()) << seed;
    }
    void writerMatchesNlohmannByteForByte() {
        QFETCH(uint, seed);
        // Seeds divisible by ten ask for size 0, which makes six of the sixty rows; the others use
        // 25.
        const NotebookData data = randomNotebook(seed, seed % 10 == 0 ? 0 : 25);
        const std::string fast = notebook::toJson(data);
        QCOMPARE(firstDifference(fast, notebook::toJsonObject(data).dump(1)), QByteArray());
        // And what is written reads back to the same document (the language through savedEnglish).
        NotebookData back = loadBoth(fast);
        back.isEnglish = notebook::Document::parse(fast)->savedEnglish();
        QCOMPARE(firstDifference(notebook::toJson(back), fast), QByteArray());
    }

    void awkwardValuesAreWrittenLikeNlohmann() {
        NotebookData data;
        data.savings["a\"b\\c\u0001\u001f\u007f/"] = 1e21;
        // nlohmann dumps NaN and infinity as null. The object must therefore already hold 0.0 for
        // both writers to agree.
        data.savings["nan"] = std::nan("");
        data.savings["inf"] = -INFINITY;
        data.savings["tiny"] = 5e-324;
        data.savings["neg zero"] = -0.0;
        QString lone = "x";
        // Appended as a single code unit: half of a surrogate pair is no character and has no
        // UTF-8 form. It comes out as "?".
        lone += QChar(char16_t(0xDC00));
        data.savings[lone] = 0.1;
        const std::string text = notebook::toJson(data);
        QCOMPARE(bytes(text), bytes(notebook::toJsonObject(data).dump(1)));
        QVERIFY(text.find("\"a\\\"b\\\\c\\u0001\\u001f\x7f/\": 1e+21") != std::string::npos);
        QVERIFY(text.find(R"("nan": 0.0)") != std::string::npos); // never null: null would not load
        QVERIFY(text.find(R"("inf": 0.0)") != std::string::npos);
        QVERIFY(text.find(R"("tiny": 5e-324)") != std::string::npos);
        // The sign of zero is kept, so the text differs from that of a plain 0.0.
        QVERIFY(text.find(R"("neg zero": -0.0)") != std::string::npos);
        QVERIFY(text.find(R"("x?": 0.1)") != std::string::npos);
    }

    void emptyDaysAreNotWritten() {
        NotebookData data;
        // Asking for a day with the index operator creates it empty. Such days stay in memory but
        // must not reach the document.
        data.tasks["2026-1-9"];
        data.appointments["2026-1-9"];
        data.tasks["2026-1-10"].push_back(std::make_unique<TaskItem>("x", "🔥", QString("t_1")));
        const ordered_json doc = ordered_json::parse(notebook::toJson(data));
        QCOMPARE(doc["tasks"].size(), 1u);
        QVERIFY(doc["tasks"].contains("2026-1-10"));
        // Without any day to write, the member itself is still there, as an empty object.
        QVERIFY(doc["appointments"].is_object() && doc["appointments"].empty());
    }

    // A member of the wrong container type is skipped, while a wrong type inside a proper
    // container throws in most rows. The exceptions are aiProvider, the list under the rates'
    // values, and a savings amount given as text, which are skipped.
    void containerTypesAreSkippedInnerTypesThrow_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("throws");
        QTest::newRow("tasks list") << QString::fromStdString(withMember("tasks", "[1,2]")) << false;
        QTest::newRow("tasks text") << QString::fromStdString(withMember("tasks", "\"x\"")) << false;
        QTest::newRow("tasks day number") << QString::fromStdString(withMember("tasks", R"({"2026-1-9":5})")) << true;
        QTest::newRow("tasks day list of text")
            << QString::fromStdString(withMember("tasks", R"({"2026-1-9":["x"]})")) << true;
        QTest::newRow("appointments day object")
            << QString::fromStdString(withMember("appointments", R"({"2026-1-9":{}})")) << true;
        QTest::newRow("settings list") << QString::fromStdString(withMember("settings", "[]")) << false;
        QTest::newRow("paperTheme text") << QString::fromStdString(withMember("settings", R"({"paperTheme":"1"})"))
                                         << true;
        QTest::newRow("weekStart bool") << QString::fromStdString(withMember("settings", R"({"weekStart":true})"))
                                        << true;
        QTest::newRow("defaultCurrency number")
            << QString::fromStdString(withMember("settings", R"({"defaultCurrency":1})")) << true;
        QTest::newRow("aiProvider number")
            << QString::fromStdString(withMember("settings", R"({"aiProvider":1})")) << false;
        QTest::newRow("rates list") << QString::fromStdString(withMember("rates", "[]")) << false;
        QTest::newRow("rates values list") << QString::fromStdString(withMember("rates", R"({"values":[1]})")) << false;
        // Text that is no date is accepted and gives no date, as ratesAndSavingsRules shows. A
        // number in its place throws.
        QTest::newRow("rates updated number")
            << QString::fromStdString(withMember("rates", R"({"updated":5})")) << true;
        QTest::newRow("savings list") << QString::fromStdString(withMember("savings", "[1]")) << false;
        QTest::newRow("savings text value") << QString::fromStdString(withMember("savings", R"({"USD":"5"})")) << false;
        QTest::newRow("accounts object") << QString::fromStdString(withMember("accounts", "{}")) << false;
        QTest::newRow("accounts holding a number") << QString::fromStdString(withMember("accounts", "[1]")) << true;
        QTest::newRow("transactions holding null")
            << QString::fromStdString(withMember("transactions", "[null]")) << true;
        // Everything but the due date is well formed, so the text "soon" alone makes the plan
        // fail.
        QTest::newRow("installments bad payment")
            << QString::fromStdString(withMember("installments", R"([{"id":"i","title":"t","accountName":"a",
                "totalAmount":1,"payments":[{"amount":1,"dueDate":"soon","isPaid":false}]}])"))
            << true;
        QTest::newRow("version text ignored") << QString::fromStdString(R"({"version":"x"})") << false;
    }
    void containerTypesAreSkippedInnerTypesThrow() {
        QFETCH(QString, document);
        QFETCH(bool, throws);
        const std::string text = document.toStdString();
        // Each reader has its own flag and its own try, so a disagreement shows which of the two
        // broke the rule.
        bool threwDocument = false, threwJson = false;
        try {
            loadText(text);
        } catch (const std::exception&) {
            threwDocument = true;
        }
        try {
            NotebookData data;
            notebook::loadFrom(data, ordered_json::parse(text));
        } catch (const std::exception&) {
            threwJson = true;
        }
        QCOMPARE(threwDocument, throws);
        QCOMPARE(threwJson, throws);
    }

    void failedLoadKeepsWhatCameBefore() {
        NotebookData data;
        // The account has an id but no name and no balance, which makes the load throw. Settings,
        // rates and tasks are read before the accounts.
        const std::string text = R"({"settings":{"paperTheme":2},"rates":{"values":{"EUR":0.5}},
            "tasks":{"2026-1-9":[{"title":"ok","priority":"🔥"}]},"accounts":[{"id":"a"}]})";
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, notebook::loadFrom(data, *notebook::Document::parse(text)));
        // Nothing is rolled back. A caller that catches the error holds a partly filled notebook
        // and has to decide what to do with it.
        QCOMPARE(data.paperTheme, 2);
        QCOMPARE(*data.rates.find("EUR"), 0.5);
        QCOMPARE(data.tasks.size(), 1u);
    }

    // A large document is read on several threads; what it loads, and how it fails, is what reading it in order
    // gives (here also by the nlohmann reader): a wrong type in the middle of any member keeps everything read
    // before it and nothing after. The long lists (tasks' and appointments' days, transactions) are read in parts
    // at once: a random notebook whose lists make a few parts, with faults a quarter, half and three quarters into
    // a list and in two places; and a year's notebook, whose lists make five to sixteen parts, with faults early,
    // at a part's first day or record, at a part's last, in the last part, and in two parts (the later one spoiled
    // first). The same again on threads made beforehand with their heaps put in place, as the start-up reads.
    void largeDocumentsReadInParallelAsInOrder_data() {
        QTest::addColumn<bool>("year");
        QTest::addColumn<QString>("member");
        // The places to spoil. An entry is a fraction of the list's length or one of the words
        // "start", "end" and "last".
        QTest::addColumn<QStringList>("where");
        QTest::newRow("no fault") << false << QString() << QStringList{};
        QTest::newRow("year, no fault") << true << QString() << QStringList{};
        // These members get a single fault each. For the rates the place makes no difference,
        // since they have one "updated" value.
        for (const char* member : {"rates", "accounts", "installments"})
            QTest::newRow(member) << false << QString(member) << QStringList{"0.5"};
        for (const char* member : {"tasks", "appointments", "transactions"}) {
            QTest::addRow("%s, a quarter in", member) << false << QString(member) << QStringList{"0.25"};
            QTest::addRow("%s, half way", member) << false << QString(member) << QStringList{"0.5"};
            QTest::addRow("%s, three quarters in", member) << false << QString(member) << QStringList{"0.75"};
            QTest::addRow("%s, two places", member) << false << QString(member) << QStringList{"0.75", "0.25"};
            QTest::addRow("year, %s, early", member) << true << QString(member) << QStringList{"0.05"};
            QTest::addRow("year, %s, a part's start", member) << true << QString(member) << QStringList{"start"};
            QTest::addRow("year, %s, a part's end", member) << true << QString(member) << QStringList{"end"};
            QTest::addRow("year, %s, last part", member) << true << QString(member) << QStringList{"last"};
            // The fault in the third part must win over the one at the list's end, even if the
            // thread reading the last part meets its own first.
            QTest::addRow("year, %s, two parts", member) << true << QString(member) << QStringList{"last", "start"};
        }
    }
    void largeDocumentsReadInParallelAsInOrder() {
        QFETCH(bool, year);
        QFETCH(QString, member);
        QFETCH(QStringList, where);
        ordered_json document;
        if (year) {
            document = notebook::toJsonObject(makeHeavyNotebook(1));
        } else {
            // The first random notebook from seed 7 on with enough days and records that each list is read in parts.
            for (std::uint32_t seed = 7;; ++seed) {
                document = notebook::toJsonObject(randomNotebook(seed, 1000));
                if (document["tasks"].size() >= 128 && document["appointments"].size() >= 128 &&
                    document["transactions"].size() >= 128)
                    break;
            }
        }
        // The index a place names in a list of n: a fraction of it, or the third part's first or last, or the last.
        auto indexOf = [](std::size_t n, const QString& place) -> std::size_t {
            // Uses the reader's own division of the list, so the faults stay on the borders of
            // parts if that division changes.
            const auto parts = document_reader::partsOf(n);
            if (place == "start" || place == "end") {
                if (parts.size() < 3)
                    qFatal("a list of %zu makes only %zu parts", n, parts.size());
                // A part is a half-open range, so its last index is one less than its second
                // value.
                return place == "start" ? parts[2].first : parts[2].second - 1;
            }
            if (place == "last")
                return n - 1;
            // Rounded down: 0.75 of 128 entries is index 96.
            return std::size_t(double(n) * place.toDouble());
        };
        auto at = [&](ordered_json& list, const QString& place) -> ordered_json& {
            return list[indexOf(list.size(), place)];
        };
        auto dayAt = [&](ordered_json& days, const QString& place) -> ordered_json& {
            // Days are members of an object and have no index. ordered_json keeps them in document
            // order, so stepping from the first reaches the n-th day as it stands in the text.
            auto it = days.begin();
            std::advance(it, std::ptrdiff_t(indexOf(days.size(), place)));
            while (it.value().empty()) // a day with a record to spoil
                ++it;
            return it.value()[it.value().size() / 2];
        };
        // Each fault puts in a type that the loader refuses, without changing the number of days
        // or records. The division into parts therefore stays the same.
        for (const QString& place : where) {
            if (member == "tasks")
                dayAt(document["tasks"], place)["title"] = 5;
            else if (member == "appointments")
                dayAt(document["appointments"], place)["hourSlot"] = true;
            else if (member == "rates")
                document["rates"]["updated"] = 5;
            else if (member == "accounts")
                at(document["accounts"], place)["balance"] = "x";
            else if (member == "transactions")
                at(document["transactions"], place)["amount"] = "x";
            else if (member == "installments")
                at(document["installments"], place)["payments"] = 5;
        }
        // Written after the faults are in, so the text and the object handed to the nlohmann
        // reader describe the same document.
        const std::string text = document.dump(1);

        // Returns the notebook as far as it was filled together with the error's text. The
        // comparisons below thus cover what was kept and how it failed.
        auto load = [](auto read) {
            NotebookData data;
            std::string error;
            try {
                read(data);
            } catch (const std::exception& e) {
                error = e.what();
            }
            return std::pair(notebook::toJson(data), error);
        };
        // One parsed document serves all three loads through the document reader, so a load must
        // not use it up for the next.
        const auto parsed = notebook::Document::parse(text);
        const auto [inParallel, parallelError] =
            load([&](NotebookData& d) { notebook::loadFrom(d, *parsed, notebook::Reading::InParallel); });
        const auto [inOrder, orderError] =
            load([&](NotebookData& d) { notebook::loadFrom(d, *parsed, notebook::Reading::InOrder); });
        const auto [viaNlohmann, nlohmannError] = load([&](NotebookData& d) { notebook::loadFrom(d, document); });
        const auto [onWarmThreads, warmError] = load([&](NotebookData& d) {
            // The threads live inside the lambda, so they end with this load, also when it throws.
            ReadingThreads threads(3, std::size_t(4) << 20);
            notebook::loadFrom(d, *parsed, threads);
        });
        // There must be an error exactly when a member was spoiled. Without this check, a fault
        // that no reader notices would let all the comparisons pass.
        QCOMPARE(parallelError.empty(), member.isEmpty());
        QCOMPARE(parallelError, orderError);
        QCOMPARE(parallelError, nlohmannError);
        QCOMPARE(warmError, orderError);
        QVERIFY2(inParallel == inOrder, firstDifference(inParallel, inOrder).constData());
        QVERIFY2(inParallel == viaNlohmann, firstDifference(inParallel, viaNlohmann).constData());
        QVERIFY2(onWarmThreads == inOrder, firstDifference(onWarmThreads, inOrder).constData());
    }

    void settingsRules() {
        NotebookData data;
        data.aiProvider = "Claude (Anthropic)";
        data.paperTheme = 1;
        loadBoth(R"({"settings":{"isEnglish":true,"weekStart":6.9,"defaultCurrency":"SAR","aiEnabled":1,
                     "aiProvider":"Copilot","autoStart":"false","trayHintShown":true}})");
        // Shows how values of a wrong type are read: the 1 for aiEnabled is no boolean and gives
        // false, and the text for autoStart gives the default, true. The 6.9 for weekStart is cut
        // to 6.
        NotebookData viaText = loadBoth(R"({"settings":{"isEnglish":true,"weekStart":6.9,"defaultCurrency":"SAR",
                     "aiEnabled":1,"aiProvider":"Copilot","autoStart":"false","trayHintShown":true}})");
        QCOMPARE(viaText.isEnglish, false); // the language is the storage's savedEnglish, not loaded here
        QCOMPARE(viaText.weekStart.value_or(0), 6);
        QCOMPARE(viaText.defaultCurrency->code, QString("SAR"));
        QCOMPARE(viaText.aiEnabled, false);
        QCOMPARE(viaText.aiProvider, QString("Gemini (Google)")); // unknown provider keeps the current one
        QCOMPARE(viaText.autoStart, true);
        QCOMPARE(viaText.trayHintShown, true);

        // Loads into a notebook that already has values. The known provider replaces the old one,
        // "usd" is found despite its lower case, and the theme set to 1 above returns to 0 because
        // the settings do not name it.
        notebook::loadFrom(data, ordered_json::parse(R"j({"settings":{"aiProvider":"OpenAI (ChatGPT)",
                                                         "autoStart":false,"defaultCurrency":"usd"}})j"));
        QCOMPARE(data.aiProvider, QString("OpenAI (ChatGPT)"));
        QCOMPARE(data.autoStart, false);
        QCOMPARE(data.paperTheme, 0); // absent gives 0
        QCOMPARE(data.defaultCurrency->code, QString("USD"));

        // Values no screen can show read as the defaults.
        const NotebookData odd = loadBoth(R"({"settings":{"paperTheme":7,"weekStart":0}})");
        QCOMPARE(odd.paperTheme, 0);
        QVERIFY(!odd.weekStart);
    }

    void ratesAndSavingsRules() {
        // A rate is taken if its code is known and its value is a positive number, which leaves
        // GBP. EUR with 0, JPY with -1 and SAR with a text keep their built-in rates, and the
        // unknown XYZ is dropped.
        const NotebookData data = loadBoth(R"({"rates":{"updated":"2026-01-09T14:03:22.123456",
            "values":{"EUR":0,"XYZ":2.0,"GBP":0.8,"JPY":-1,"SAR":"3"}},"savings":{"EUR":-5,"ANY":0,"USD":null}})");
        QCOMPARE(*data.rates.find("GBP"), 0.8);
        QCOMPARE(*data.rates.find("EUR"), 0.92);
        QCOMPARE(*data.rates.find("JPY"), 153.0);
        QCOMPARE(*data.rates.find("SAR"), 3.75);
        QVERIFY(!data.rates.contains("XYZ"));
        // The count is that of the built-in table, so loading neither adds nor removes a rate.
        QCOMPARE(data.rates.size(), 24u);
        QCOMPARE(*data.ratesUpdated, LocalDateTime(2026, 1, 9, 14, 3, 22, 123, 456));
        // Savings are less strict than rates: a negative amount and an unknown code are kept, and
        // only the null is skipped.
        QCOMPARE(*data.savings.find("EUR"), -5.0);
        QCOMPARE(*data.savings.find("ANY"), 0.0);
        QVERIFY(!data.savings.contains("USD"));
        // An unreadable date and a null both leave the notebook without an update time.
        QVERIFY(!loadBoth(R"({"rates":{"updated":"yesterday"}})").ratesUpdated);
        QVERIFY(!loadBoth(R"({"rates":{"updated":null}})").ratesUpdated);
    }

    // The days come in the order of the text, not sorted by date. A day without records is kept on
    // loading, although the writer leaves it out.
    void daysKeepDocumentOrder() {
        const NotebookData data = loadBoth(R"({"tasks":{"2026-1-9":[{"title":"a","priority":"🔥"}],
            "2025-12-31":[],"2026-1-1":[{"title":"b","priority":"⭐"},{"title":"c","priority":"📌"}]}})");
        QStringList keys;
        for (const auto& [day, list] : data.tasks)
            keys << day + ":" + QString::number(list.size());
        QCOMPARE(keys, QStringList({"2026-1-9:1", "2025-12-31:0", "2026-1-1:2"}));
        QCOMPARE(data.tasks.find("2026-1-1")->at(1)->title, QString("c"));
    }

    void documentKinds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("object") << QByteArray("{}") << int(notebook::Document::Kind::Object);
        QTest::newRow("list") << QByteArray("[1,2]") << int(notebook::Document::Kind::NotObject);
        QTest::newRow("number") << QByteArray("5") << int(notebook::Document::Kind::NotObject);
        QTest::newRow("broken") << QByteArray("{\"a\":") << int(notebook::Document::Kind::Invalid);
        QTest::newRow("empty") << QByteArray("") << int(notebook::Document::Kind::Invalid);
        // The braces and quotes are in order, but FF and FE cannot occur in UTF-8. That is a kind
        // of its own, apart from broken JSON.
        QTest::newRow("not utf-8") << QByteArray("{\"a\":\"\xff\xfe\"}") << int(notebook::Document::Kind::Unreadable);
    }
    void documentKinds() {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        const auto doc = notebook::Document::parse(text.toStdString());
        QCOMPARE(int(doc->kind()), kind);
        NotebookData data;
        notebook::loadFrom(data, *doc); // loads nothing from what is not an object
        QVERIFY(data.accounts.empty());
    }

    void hasUserData_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("expected");
        const char* account0 = R"({"id":"acc_1","name":"m","currency":"USD","balance":0.0})";
        QTest::newRow("fresh") << QString(R"({"accounts":[%1],"savings":{"USD":0.0}})").arg(account0) << false;
        // arg replaces both places marked %1, so the list holds the same account twice. Two
        // accounts count as data even with balances of 0.
        QTest::newRow("two accounts") << QString(R"({"accounts":[%1,%1]})").arg(account0) << true;
        QTest::newRow("balance 0.5") << QString(R"({"accounts":[{"balance":0.5}]})") << true;
        // A balance that is a text is no amount and does not count.
        QTest::newRow("balance text") << QString(R"({"accounts":[{"balance":"5"}]})") << false;
        QTest::newRow("a task") << QString(R"({"tasks":{"2026-1-9":[{}]}})") << true;
        QTest::newRow("empty day") << QString(R"({"tasks":{"2026-1-9":[]},"appointments":{"x":[]}})") << false;
        // A day with any entry counts. The 1 would make a load throw, but this question is
        // answered without reading the record.
        QTest::newRow("an appointment") << QString(R"({"appointments":{"2026-1-9":[1]}})") << true;
        QTest::newRow("a transaction") << QString(R"({"transactions":[{}]})") << true;
        QTest::newRow("a plan") << QString(R"({"installments":[{}]})") << true;
        // Any amount other than 0 counts, so a debt is user data too.
        QTest::newRow("savings") << QString(R"({"savings":{"EUR":-1}})") << true;
        QTest::newRow("tasks as list") << QString(R"({"tasks":[[1]]})") << false;
        QTest::newRow("empty") << QString("{}") << false;
    }
    void hasUserData() {
        QFETCH(QString, document);
        QFETCH(bool, expected);
        QCOMPARE(notebook::Document::parse(document.toStdString())->hasUserData(), expected);
    }

    // Only the JSON value true counts as English. The text "true", the number 1 and settings of
    // another type all give false rather than an error.
    void savedEnglish_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << R"({"settings":{"isEnglish":true}})" << true;
        QTest::newRow("false") << R"({"settings":{"isEnglish":false}})" << false;
        QTest::newRow("text") << R"({"settings":{"isEnglish":"true"}})" << false;
        QTest::newRow("one") << R"({"settings":{"isEnglish":1}})" << false;
        QTest::newRow("no settings") << R"({})" << false;
        QTest::newRow("settings list") << R"({"settings":[true]})" << false;
    }
    void savedEnglish() {
        QFETCH(QString, document);
        QFETCH(bool, expected);
        QCOMPARE(notebook::Document::parse(document.toStdString())->savedEnglish(), expected);
    }

    // Values a notebook repeats (priorities, hour rows, day keys, dates, account names, symbols, types, titles) are
    // read into one shared text each, to keep a large notebook small in memory; an edit of one record stays in that
    // record, and the document reads back byte for byte.
    void repeatedValuesShareOneTextAndEditsStayApart() {
        NotebookData made;
        // Two equal titles and a third in another script: the first two should share one text
        // after loading, and the third must stay apart.
        for (const char* title : {"weekly review", "weekly review", "مراجعة أسبوعية"}) {
            made.tasks[QStringLiteral("2026-1-9")].push_back(
                std::make_unique<TaskItem>(QString::fromUtf8(title), QStringLiteral("🔥")));
            made.appointments[QStringLiteral("2026-1-9")].push_back(
                std::make_unique<AppointmentItem>(QString::fromUtf8(title), QStringLiteral("09:00 AM"), 1));
            made.transactions.push_back(std::make_unique<WalletTransaction>(
                QStringLiteral("Cash"), 5.0, QStringLiteral("9/1/2026"), true, QStringLiteral("$"),
                QString::fromUtf8(title), QStringLiteral("Expense")));
        }
        const std::string text = notebook::toJson(made);
        for (const bool inParallel : {false, true}) {
            NotebookData data;
            notebook::loadFrom(data, *notebook::Document::parse(text),
                               inParallel ? notebook::Reading::InParallel : notebook::Reading::InOrder);
            QCOMPARE(notebook::toJson(data), text);

            // The list is const, but its elements are pointers to records that can be changed,
            // which the edits below use.
            const TaskList& tasks = *data.tasks.find(QStringLiteral("2026-1-9"));
            const AppointmentList& appointments = *data.appointments.find(QStringLiteral("2026-1-9"));
            // std::tie makes a tuple of references, so tx1 to tx3 are the records in the notebook
            // and not copies. An edit of tx2 changes data itself.
            const auto& [tx1, tx2, tx3] = std::tie(*data.transactions[0], *data.transactions[1], *data.transactions[2]);
            QVERIFY(tasks[0]->priority.isSharedWith(tasks[1]->priority));
            QVERIFY(appointments[0]->hourSlot.isSharedWith(appointments[1]->hourSlot));
            QVERIFY(tx1.date.isSharedWith(tx2.date));
            QVERIFY(tx1.accountName.isSharedWith(tx2.accountName));
            QVERIFY(tx1.symbol.isSharedWith(tx2.symbol));
            QVERIFY(tx1.type.isSharedWith(tx2.type));
            QVERIFY(tasks[0]->title.isSharedWith(tasks[1]->title));
            QVERIFY(appointments[0]->title.isSharedWith(appointments[1]->title));
            QVERIFY(tx1.title.isSharedWith(tx2.title));
            QVERIFY(!tx1.title.isSharedWith(tx3.title));
            QVERIFY(!tasks[0]->id.isSharedWith(tasks[1]->id)); // ids as they are
            if (!inParallel) // read on one thread, the tasks and appointments share their day key
                QVERIFY(data.tasks.begin()->first.isSharedWith(data.appointments.begin()->first));

            // Writing to a shared QString first gives it a copy of its own, so the other holders
            // keep the old text. The three edits take different ways in: a single character, an
            // append and a replacement.
            tasks[1]->priority[0] = QLatin1Char('x');
            tasks[1]->title.append(QStringLiteral(" (moved)"));
            tx2.date.replace(0, 1, QStringLiteral("8"));
            QCOMPARE(tasks[0]->priority, QStringLiteral("🔥"));
            QCOMPARE(tasks[0]->title, QStringLiteral("weekly review"));
            // The tasks and the appointments were loaded with equal titles. Moving the task must
            // not rename the appointment.
            QCOMPARE(appointments[1]->title, QStringLiteral("weekly review"));
            QCOMPARE(tx1.date, QStringLiteral("9/1/2026"));
            QCOMPARE(tx2.date, QStringLiteral("8/1/2026"));
        }
    }

    // The records keep their texts as long as the program runs: a text read from the document holds no spare
    // room, whatever its script (UTF-8 takes two or more bytes for most of these characters), through either
    // reader, and reads back equal.
    void readTextsHoldNoSpareRoom() {
        // One title for each case: one byte per character, two bytes, a mixture up to four bytes,
        // and none at all.
        const QStringList titles = {QStringLiteral("plain ascii"), QStringLiteral("شراء هدية عيد ميلاد"),
                                    QStringLiteral("Mixed مختلط ✓ 🔥 text"), QString()};
        NotebookData made;
        for (const QString& title : titles) {
            made.tasks[QStringLiteral("2026-1-9")].push_back(std::make_unique<TaskItem>(title, QStringLiteral("🔥")));
            made.appointments[QStringLiteral("2026-1-9")].push_back(
                std::make_unique<AppointmentItem>(title, QStringLiteral("09:00 AM"), 1));
            made.transactions.push_back(
                std::make_unique<WalletTransaction>(QStringLiteral("حساب"), 5.0, QStringLiteral("9/1/2026"), true,
                                                    QStringLiteral("₪"), title, QStringLiteral("مصروف")));
        }
        const std::string text = notebook::toJson(made);
        NotebookData viaNlohmann;
        notebook::loadFrom(viaNlohmann, ordered_json::parse(text));
        const NotebookData viaDocument = loadText(text);
        // as_const gives both pointers the same type, which the list in the loop needs.
        for (const NotebookData* data : {&std::as_const(viaNlohmann), &viaDocument}) {
            QCOMPARE(notebook::toJson(*data), text);
            std::vector<const QString*> read;
            for (const auto& task : *data->tasks.find(QStringLiteral("2026-1-9")))
                read.insert(read.end(), {&task->title, &task->priority, &task->id});
            for (const auto& appointment : *data->appointments.find(QStringLiteral("2026-1-9")))
                read.insert(read.end(), {&appointment->title, &appointment->hourSlot, &appointment->id});
            for (const auto& tx : data->transactions)
                read.insert(read.end(), {&tx->title, &tx->accountName, &tx->symbol, &tx->type, &tx->date, &tx->id});
            // Each title gives 3 texts from its task, 3 from its appointment and 6 from its
            // transaction, so four titles make 48. The count shows that the loop below does not
            // pass for want of texts.
            QCOMPARE(read.size(), std::size_t(titles.size() * 12));
            // A decoder that reserves one unit per byte leaves room behind: an Arabic letter takes
            // two bytes in UTF-8 but one unit in a QString.
            for (const QString* each : read)
                QVERIFY2(each->capacity() == each->size(), qPrintable(*each));
        }
    }

    // The reader's own decoding gives what QString::fromUtf8 gives for any bytes, valid or not, without spare room.
    void textDecodingMatchesQt_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("ascii") << QByteArray("t_1767950123456789_0");
        QTest::newRow("arabic") << QByteArray("شراء هدية عيد ميلاد أحمد");
        QTest::newRow("four-byte characters") << QByteArray("🔥 ⭐ 🚨 📌");
        // The literal is split because the "a", "b" and "c" would otherwise be read as further
        // digits of the escape \xBF.
        QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF"
                                                             "abc");
        QTest::newRow("byte order mark inside") << QByteArray("a\xEF\xBB\xBF\xD8\xA8");
        QTest::newRow("stray continuation bytes") << QByteArray("a\x80\xBF b");
        // D8 A8 is a complete letter. F0 announces four bytes and only three are there.
        QTest::newRow("cut at the end") << QByteArray("\xD8\xA8\xF0\x9F\x94");
        // Longer forms of characters that need fewer bytes: C0 AF would be a slash. Such forms are
        // invalid.
        QTest::newRow("overlong") << QByteArray("\xC0\xAF\xE0\x80\xAF");
        // These three bytes would stand for U+D800, half of a surrogate pair, which UTF-8 does not
        // allow.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80x");
        // F4 90 80 80 would be U+110000, one past the last code point, and FF occurs in no UTF-8
        // text.
        QTest::newRow("beyond unicode") << QByteArray("\xF4\x90\x80\x80\xFF");
        // The length is given because the constructor would otherwise stop at the NUL after the
        // "a".
        QTest::newRow("nul inside") << QByteArray("a\0\xD8\xA8", 4);
    }

    void textDecodingMatchesQt() {
        QFETCH(QByteArray, bytes);
        const QString read = record_reader::toQString(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        const QString expected = QString::fromUtf8(bytes);
        QCOMPARE(read, expected);
        // Checked apart from the content, since QStrings with different capacities still compare
        // equal.
        QCOMPARE(read.capacity(), read.size());
    }

    // A document of megabytes is parsed into buffers allocated ahead of the parse (on large pages): it reads as the
    // nlohmann reader reads it, with and without room after the text for the parser's look-ahead.
    void documentsOfMegabytesReadAsNlohmannDoes() {
        ordered_json document;
        std::string text;
        // The size asked for doubles until the text is long enough, so the test does not depend on
        // how many bytes a random record takes.
        for (int scale = 2000; text.size() < (std::size_t(5) << 19); scale *= 2) { // 2.5 MiB at least
            document = notebook::toJsonObject(randomNotebook(11, scale));
            text = document.dump(1);
        }
        NotebookData viaNlohmann;
        notebook::loadFrom(viaNlohmann, document);
        // The expected notebook comes from the object itself, so the text and its parser play no
        // part in it.
        const std::string expected = notebook::toJson(viaNlohmann);
        std::string roomy = text;
        roomy.reserve(text.size() + 4096);
        const std::string exact(text.data(), text.size());
        for (const std::string* source : {&std::as_const(roomy), &exact}) {
            NotebookData data;
            notebook::loadFrom(data, *notebook::Document::parse(*source));
            const std::string read = notebook::toJson(data);
            QVERIFY2(read == expected, firstDifference(read, expected).constData());
        }
    }

    // Loading twice from one document must fill both notebooks, so whatever the first load lets go
    // has to be available again for the second.
    void treeIsReleasedAfterLoadAndParsedAgainWhenNeeded() {
        const auto doc = notebook::Document::parse(std::string(R"({"accounts":[{"id":"a","name":"n","balance":1}]})"));
        NotebookData first, second;
        notebook::loadFrom(first, *doc);
        notebook::loadFrom(second, *doc);
        QCOMPARE(first.accounts.size(), 1u);
        QCOMPARE(second.accounts.size(), 1u);
        // The document has no settings member, and asking for it after the loads gives null.
        QCOMPARE(doc->settings(), nullptr);
    }
};

// Runs on a core application without a display. The .moc include that follows supplies the code
// for the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestNotebookJson)
#include "test_notebook_json.moc"
