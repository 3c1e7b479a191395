// Arbitrary bytes as notebook_data.json: parse, take the facts the storage answers from, load into a fresh
// notebook. Besides crashes and hangs it checks one property: a document that loads writes a text that
// parses and loads back to the same text.

#include "core/notebook_json.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = notebook::Document::parse(std::string(reinterpret_cast<const char*>(data), size));
    (void)document->hasUserData();
    (void)document->savedEnglish();
    if (document->kind() != notebook::Document::Kind::Object)
        return 0;

    NotebookData notebook;
    try {
        notebook::loadFrom(notebook, *document);
    } catch (const std::exception&) {
        return 0; // wrong types inside a member: the storage sets such a document aside
    }
    notebook.isEnglish = document->savedEnglish();
    const std::string written = notebook::toJson(notebook);
    const auto again = notebook::Document::parse(written);
    NotebookData reloaded;
    notebook::loadFrom(reloaded, *again);
    reloaded.isEnglish = again->savedEnglish();
    if (notebook::toJson(reloaded) != written) {
        std::fprintf(stderr, "written document does not read back the same:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
