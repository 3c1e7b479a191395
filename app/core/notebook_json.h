#pragma once

#include "core/document_text.h"
#include "core/notebook_data.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>

#include <memory>
#include <string>
#include <string_view>

// The notebook document: NotebookData <-> the text of notebook_data.json.
//
// Format: one JSON object written with a one-space indent (nlohmann's dump(1)), non-ASCII as is, members
// "version", "settings", "tasks", "appointments", "rates", "accounts", "savings", "transactions",
// "installments" in this order; doubles always in floating-point form, integers plain; only days with
// records are written.
class ReadingThreads;

namespace notebook {

// The document text. A dedicated writer: byte for byte what toJsonObject(data).dump(1) gives, several
// times faster, because the screen encodes the whole document after every change.
std::string toJson(const NotebookData& data);

// The same document as a JSON value (the reference form; records go through their own toJson).
nlohmann::ordered_json toJsonObject(const NotebookData& data);

// The main account and the dollar savings entry a notebook gets when it has none: a first run, or a
// document without them. The account's name follows the language.
void addStartDefaults(NotebookData& data);

// How loadFrom reads a document's members: its long lists in parts on several threads at once, or one after the
// other. The result, and the error, are the same either way. BySize reads a document of a few megabytes in
// parallel (a smaller one is quicker read alone than the threads take to start).
enum class Reading { BySize, InOrder, InParallel };
// Whether BySize reads a document text of this size in parallel.
bool readsInParallel(std::size_t textSize);
// The threads a document read in parallel is read on, when they are not made by loadFrom itself.
constexpr int kReadingHelpers = 5;

// A document text parsed once. Keeps a few facts the storage answers from (whether it holds user data, the saved
// language, the settings object), the parsed tree until a loadFrom used it, and the text, to parse again for a
// later loadFrom (the parsed tree holds copies of every value, so the parse needs the text only while it runs;
// a text kept on file lies in the file alone).
class Document {
public:
    enum class Kind {
        Object,     // usable
        NotObject,  // valid JSON, but not an object
        Invalid,    // not JSON
        Unreadable, // not UTF-8 text
    };

    static std::shared_ptr<Document> parse(std::shared_ptr<const DocumentText> text);
    static std::shared_ptr<Document> parse(std::shared_ptr<const std::string> text) {
        return parse(std::make_shared<const DocumentText>(std::move(text)));
    }
    static std::shared_ptr<Document> parse(std::string text) {
        return parse(std::make_shared<const std::string>(std::move(text)));
    }
    ~Document();

    Kind kind() const { return m_kind; }
    const std::string& error() const { return m_error; } // why it is not an object

    bool hasUserData() const { return m_hasUserData; }
    bool savedEnglish() const { return m_savedEnglish; }
    const nlohmann::ordered_json* settings() const { return m_settings.get(); } // null unless an object
    std::size_t textSize() const;                                               // the text's size in bytes

    // Frees the parsed tree; a later loadFrom parses the text again.
    void releaseTree() const;

    struct Tree; // the parser's tree, private to the reader

private:
    Document() = default;
    friend struct DocumentReading; // loadFrom's access to the tree and the text

    Kind m_kind = Kind::Invalid;
    std::string m_error;
    std::shared_ptr<const DocumentText> m_text;
    bool m_hasUserData = false;
    bool m_savedEnglish = false;
    std::unique_ptr<nlohmann::ordered_json> m_settings;
    mutable std::unique_ptr<Tree> m_tree;
};

// Fills data from a document object, member by member in the document's order of meaning: settings, tasks,
// appointments, rates, savings, accounts, transactions, installments. A member of the wrong container type is
// skipped; a wrong type inside a member throws RecordTypeError (or DateFormatError for a due date) and ends
// the load, leaving what was read before. The parsed tree is released afterwards. "isEnglish" is not read
// here (the storage answers it as savedEnglish).
void loadFrom(NotebookData& data, const Document& document, Reading reading = Reading::BySize);
// The same, read in parallel on threads made beforehand (reading_threads.h).
void loadFrom(NotebookData& data, const Document& document, ReadingThreads& threads);
// The same over a JSON value (server data, tests); a value that is not an object loads nothing.
void loadFrom(NotebookData& data, const nlohmann::ordered_json& document);

} // namespace notebook
