// The document reader: text -> NotebookData, parsed once with simdjson (several times faster than a general
// JSON reader on a document of megabytes), with the same rules as the records' own fromJson.

#include "core/document_reader.h"
#include "core/json_view_nlohmann.h"
#include "core/json_view_simdjson.h"
#include "core/notebook_json.h"
#include "platform/large_pages.h"

#include <optional>
#include <system_error>

namespace notebook {

struct Document::Tree {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
};

namespace {
// The parser's buffers for a text of this size, allocated before parsing (the parse then keeps them) so they can be
// put in place before the parse fills them: a document otherwise faults in its index, tape and strings 4 KiB at a
// time, which takes far longer than the parse itself. The buffers are the parser's own (public members, marked
// private in its documentation); they are sized for the worst case, so only the part that documents of this format
// fill (about half, half and three quarters of the text's size) is put in place at once, and the rest comes as
// touched, if ever. The parts whole large pages cover lie on them; a text under 2 MiB fills less than a large page
// of each buffer, so its buffers keep ordinary pages. A small text's few pages are left to come as touched.
void allocateOnLargePages(simdjson::dom::parser& parser, std::size_t size) {
    constexpr std::size_t kPutInPlaceFrom = std::size_t(64) << 10;
    if (size < kPutInPlaceFrom || parser.allocate(size) || parser.doc.allocate(size))
        return; // the parse allocates (or fails) as usual
    platform::preferLargePages(parser.implementation->structural_indexes.get(), size * sizeof(uint32_t), size / 2);
    platform::preferLargePages(parser.doc.tape.get(), size * sizeof(uint64_t), size / 2);
    platform::preferLargePages(parser.doc.string_buf.get(), size * 5 / 3, size * 3 / 4);
}

simdjson::error_code parseInto(const std::string& text, Document::Tree& tree) {
    const bool padded = text.capacity() >= text.size() + simdjson::SIMDJSON_PADDING;
    allocateOnLargePages(tree.parser, text.size());
    return tree.parser.parse(text.data(), text.size(), !padded).get(tree.root);
}
} // namespace

Document::~Document() = default;

std::shared_ptr<Document> Document::parse(std::shared_ptr<const DocumentText> text) {
    std::shared_ptr<Document> doc(new Document());
    doc->m_text = std::move(text);
    auto tree = std::make_unique<Tree>();
    if (const auto error = parseInto(*doc->m_text->text(), *tree)) {
        doc->m_kind = error == simdjson::UTF8_ERROR ? Kind::Unreadable : Kind::Invalid;
        doc->m_error = simdjson::error_message(error);
        return doc;
    }
    const SimdView root(tree->root);
    if (root.kind() != JsonKind::Object) {
        doc->m_kind = Kind::NotObject;
        doc->m_error = std::string("the document is a JSON ") + kindName(root.kind()) + ", not an object";
        return doc;
    }
    doc->m_kind = Kind::Object;
    doc->m_hasUserData = document_reader::hasUserData(root);
    std::optional<SimdView> settings;
    root.forEachMember([&](std::string_view k, const SimdView& v) {
        if (k == "settings")
            settings = v;
    });
    if (settings && settings->kind() == JsonKind::Object) {
        doc->m_settings = std::make_unique<nlohmann::ordered_json>(document_reader::toOrderedJson(*settings));
        const auto it = doc->m_settings->find("isEnglish");
        doc->m_savedEnglish = it != doc->m_settings->end() && it->is_boolean() && it->get<bool>();
    }
    doc->m_tree = std::move(tree);
    return doc;
}

std::size_t Document::textSize() const {
    return m_text->size();
}

void Document::releaseTree() const {
    m_tree.reset();
}

// loadFrom over the parsed tree (parsed again when a loadFrom freed it), which is freed afterwards.
struct DocumentReading {
    static void load(NotebookData& data, const Document& document, Reading reading, ReadingThreads* threads) {
        if (document.kind() != Document::Kind::Object)
            return;
        if (!document.m_tree) {
            auto tree = std::make_unique<Document::Tree>();
            if (parseInto(*document.m_text->text(), *tree))
                return; // cannot happen: the same text parsed before
            document.m_tree = std::move(tree);
        }
        struct Release {
            const Document& doc;
            ~Release() { doc.releaseTree(); }
        } release{document};
        const SimdView root(document.m_tree->root);
        if (threads) {
            document_reader::loadDocument(data, root, threads);
            return;
        }
        const bool inParallel =
            reading == Reading::InParallel || (reading == Reading::BySize && readsInParallel(document.m_text->size()));
        if (!inParallel) {
            document_reader::loadDocument(data, root);
            return;
        }
        std::optional<ReadingThreads> made;
        try {
            made.emplace(kReadingHelpers);
        } catch (const std::system_error&) {
            // No threads to be had: read in order.
        }
        document_reader::loadDocument(data, root, made ? &*made : nullptr);
    }
};

bool readsInParallel(std::size_t textSize) {
    return textSize >= std::size_t(2) * 1024 * 1024;
}

void loadFrom(NotebookData& data, const Document& document, Reading reading) {
    DocumentReading::load(data, document, reading, nullptr);
}

void loadFrom(NotebookData& data, const Document& document, ReadingThreads& threads) {
    DocumentReading::load(data, document, Reading::InParallel, &threads);
}

void loadFrom(NotebookData& data, const nlohmann::ordered_json& document) {
    document_reader::loadDocument(data, NlohmannView(document));
}

} // namespace notebook
