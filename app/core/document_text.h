#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace notebook {

// A document's text, put together when someone first asks for it: runs copied from the previous document's text
// and runs of newly encoded text. The notebook's pieces only plan a new document (where each piece goes, and the
// few pieces that changed, encoded), which is cheap; copying the bytes (megabytes for a large notebook) is left to
// whoever needs them, the save thread, while the interface goes on drawing. Safe to share between threads: the
// first caller of text() builds it, the others wait for it.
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
    // The whole text, built on the first call. The previous document is let go once this one is built.
    std::shared_ptr<const std::string> text() const;
    bool built() const;
    // At most how many documents, this one included, text() may have to build (0 for a text made whole): known
    // without waiting, so a planner can keep the chain of unbuilt documents short.
    int pendingDepth() const { return depth_; }
    // Keeps equal, which holds the same bytes, as this text: one copy in memory where someone (the storage) keeps
    // the same. Ignored when the bytes differ.
    void share(const std::shared_ptr<const std::string>& equal) const;

private:
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const std::string> text_;
    mutable std::shared_ptr<const DocumentText> previous_;
    mutable std::vector<Run> runs_;
    mutable std::string fresh_;
    std::size_t size_ = 0;
    int depth_ = 0;
};

} // namespace notebook
