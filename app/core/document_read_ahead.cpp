#include "core/document_read_ahead.h"

#include "core/reading_threads.h"

#include "core/notebook_json.h"
#include "platform/heap_warming.h"

#include <QFileInfo>

#include <algorithm>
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
    // This thread fills its heap with records once the text is read and parsed (all of a small document's, its
    // share of a large one's): the heap is grown for them first, and its pages put in place on another thread while
    // this one reads and parses, instead of a fault per page as the records fill it.
    const std::size_t expected = std::size_t(std::max<qint64>(QFileInfo(file_).size(), 0));
    const platform::HeapMargin margin = platform::growThreadHeap(ReadingThreads::warmBytesFor(
        expected, notebook::readsInParallel(expected) ? notebook::kReadingHelpers + 1 : 1));
    std::jthread filling;
    if (margin.grown()) {
        try {
            filling = std::jthread([&margin] { margin.fill(); });
        } catch (const std::system_error&) {
            // No thread to be had: the pages come as touched.
        }
    }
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
