#pragma once

#include "core/notebook_json.h"

#include <QString>

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace platform {
class KeptFile;
}

// The document read while the program is still starting. A thread of its own reads the document file, parses it
// and then fills a NotebookData from it, while Qt and the interface start on the main thread: the storage takes the
// parsed document when it opens the file (without waiting for the records), the first notebook screen takes the
// records. Uses no Qt object, so it may start before the application object exists.
class DocumentReadAhead {
public:
    // The document file as read and parsed: its text, the file held to read the text back (none where files are
    // not kept so), and the parsed document, of whatever kind.
    struct Opened {
        std::shared_ptr<const notebook::DocumentText> text;
        std::shared_ptr<const platform::KeptFile> kept;
        std::shared_ptr<const notebook::Document> document;
    };
    // Reads and parses a document file; throws when it cannot be read.
    using Open = std::function<Opened(const QString& file)>;
    // The records notebook::loadFrom filled from an object document, and what it threw (data then holds what it
    // read before the failure, as loadFrom leaves it). Null data when the document is not an object.
    struct Records {
        std::unique_ptr<NotebookData> data;
        std::exception_ptr error;
    };

    DocumentReadAhead(QString file, Open open); // starts the thread
    ~DocumentReadAhead();                       // waits for it
    DocumentReadAhead(const DocumentReadAhead&) = delete;
    DocumentReadAhead& operator=(const DocumentReadAhead&) = delete;

    const QString& file() const { return file_; }
    // Each waits for its part and may be called once. Nothing is opened when the file was missing or could not be
    // read (the storage then opens it as usual, and says why).
    std::optional<Opened> takeOpened();
    Records takeRecords();

private:
    void run();

    QString file_;
    Open open_;
    std::promise<std::optional<Opened>> openedPromise_;
    std::promise<Records> recordsPromise_;
    std::future<std::optional<Opened>> opened_ = openedPromise_.get_future();
    std::future<Records> records_ = recordsPromise_.get_future();
    std::thread thread_; // last: starts once everything above exists
};
