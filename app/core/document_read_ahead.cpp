#include "core/document_read_ahead.h"

DocumentReadAhead::DocumentReadAhead(QString file, Open open)
    : file_(std::move(file)), open_(std::move(open)), thread_([this] { run(); }) {}

DocumentReadAhead::~DocumentReadAhead() {
    thread_.join();
}

std::optional<DocumentReadAhead::Opened> DocumentReadAhead::takeOpened() {
    return opened_.get();
}

DocumentReadAhead::Records DocumentReadAhead::takeRecords() {
    return records_.get();
}

void DocumentReadAhead::run() {
    std::shared_ptr<const notebook::Document> document;
    try {
        Opened opened = open_(file_);
        document = opened.document;
        openedPromise_.set_value(std::move(opened));
    } catch (...) {
        // Missing or unreadable (or no memory for it): the storage opens the file itself and says why.
        openedPromise_.set_value(std::nullopt);
        recordsPromise_.set_value(Records{});
        return;
    }
    Records records;
    if (document->kind() == notebook::Document::Kind::Object) {
        try {
            records.data = std::make_unique<NotebookData>();
            notebook::loadFrom(*records.data, *document);
        } catch (...) {
            records.error = std::current_exception();
        }
    }
    recordsPromise_.set_value(std::move(records));
}
