#include "core/document_read_ahead.h"

#include "core/reading_threads.h"

#include <system_error>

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
            // A large document's records are read on threads that first put their share of the records' heap in
            // place on large pages. Not before the file is read and parsed: that work would share the system's
            // bookkeeping of this program's memory with the parse's own large buffers, and slow it down.
            const std::size_t size = document->textSize();
            std::unique_ptr<ReadingThreads> readers;
            if (notebook::readsInParallel(size)) {
                try {
                    readers = std::make_unique<ReadingThreads>(
                        notebook::kReadingHelpers, ReadingThreads::warmBytesFor(size, notebook::kReadingHelpers));
                } catch (const std::system_error&) {
                    // No threads to be had: read in order.
                }
            }
            if (readers)
                notebook::loadFrom(*records.data, *document, *readers);
            else
                notebook::loadFrom(*records.data, *document, notebook::Reading::InOrder);
        } catch (...) {
            records.error = std::current_exception();
        }
    }
    recordsPromise_.set_value(std::move(records));
}
