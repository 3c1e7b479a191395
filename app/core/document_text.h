#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class KeptFile;
}

namespace notebook {

// A document's text, put together when someone first asks for it: runs copied from the previous document's text
// and runs of newly encoded text. The notebook's pieces only plan a new document (where each piece goes, and the
// few pieces that changed, encoded), which is cheap; copying the bytes (megabytes for a large notebook) is left to
// whoever needs them, the save thread, while the interface goes on drawing. Safe to share between threads: the
// first caller of text() builds it, the others wait for it.
//
// A whole text lies in memory or, once it is known to be what a file holds (the document file it was read from or
// written to), in that file alone (keepOnFile): the next document copies its unchanged runs from the file, so a
// large notebook's text does not stay in memory between saves.
class DocumentText {
public:
    // A piece of the text: `size` bytes at `at` of the fresh text, or of the previous document's text.
    struct Run {
        std::size_t at = 0, size = 0;
        bool fresh = false;
    };

    // A text that is whole already.
    explicit DocumentText(std::shared_ptr<const std::string> text);
    // A text to be put together from runs of previous's text and of fresh. size is the sum of the runs.
    DocumentText(std::shared_ptr<const DocumentText> previous, std::vector<Run> runs, std::string fresh,
                 std::size_t size);
    DocumentText(const DocumentText&) = delete;
    DocumentText& operator=(const DocumentText&) = delete;

    std::size_t size() const { return size_; }
    // The whole text. Built on the first call and kept; a text kept on file is read back on every call and not
    // kept. The previous document is let go once this one is built. Throws std::runtime_error when the bytes
    // cannot be had: a file they are read from changed since it was known to hold them.
    std::shared_ptr<const std::string> text() const;
    // Whether the text is whole (in memory or on file).
    bool built() const;
    // Whether text() can still give the bytes: not when a file they would be read from changed, or when putting
    // them together failed. Looked at before planning a new document on this one.
    bool readable() const;
    // At most how many documents, this one included, text() may have to build (0 for a text made whole): known
    // without waiting, so a planner can keep the chain of unbuilt documents short.
    int pendingDepth() const { return depth_; }
    // Whether the text is exactly bytes. False when it cannot be read.
    bool equals(std::string_view bytes) const;
    // file holds exactly this text (the caller checked, or wrote it): the text in memory is let go and read from
    // the file from now on.
    void keepOnFile(std::shared_ptr<const platform::KeptFile> file) const;
    // equal holds the same bytes (the caller compared them): this text is kept as equal keeps it, in the same file
    // or the same memory, so one copy is kept where someone (the storage) keeps the same.
    void keepLike(const DocumentText& equal) const;

private:
    // Appends this (whole) text's bytes of the runs that are not fresh, and fresh's of those that are.
    void appendRuns(std::string& out, const std::vector<Run>& runs, std::string_view fresh) const;
    // The whole text, built if it is not (mutex_ held).
    void ensureWhole() const;

    mutable std::mutex mutex_;
    mutable std::shared_ptr<const std::string> text_;
    mutable std::shared_ptr<const platform::KeptFile> file_;
    mutable std::shared_ptr<const DocumentText> previous_;
    mutable std::vector<Run> runs_;
    mutable std::string fresh_;
    mutable bool failed_ = false;
    std::size_t size_ = 0;
    int depth_ = 0;
};

} // namespace notebook
