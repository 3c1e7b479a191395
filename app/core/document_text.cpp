#include "core/document_text.h"

#include "platform/kept_file.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace notebook {
namespace {
// Up to this many runs of a text on file are read one by one; more are read as one stretch.
constexpr std::size_t kRunsReadOneByOne = 16;
} // namespace

DocumentText::DocumentText(std::shared_ptr<const std::string> text) : text_(std::move(text)), size_(text_->size()) {}

DocumentText::DocumentText(std::shared_ptr<const DocumentText> previous, std::vector<Run> runs, std::string fresh,
                           std::size_t size)
    : previous_(std::move(previous)), runs_(std::move(runs)), fresh_(std::move(fresh)), size_(size),
      depth_(previous_ && !previous_->built() ? previous_->depth_ + 1 : 1) {
    // All of it fresh (a first document, or every piece changed): whole already, without a copy.
    if (runs_.size() == 1 && runs_[0].fresh && runs_[0].at == 0 && runs_[0].size == fresh_.size()) {
        text_ = std::make_shared<const std::string>(std::move(fresh_));
        previous_.reset();
        runs_ = {};
        depth_ = 0;
    }
}

void DocumentText::ensureWhole() const {
    if (text_ || file_)
        return;
    if (failed_)
        throw std::runtime_error("the document's text could not be put together");
    try {
        auto out = std::make_shared<std::string>();
        out->reserve(size_);
        // The previous document first (built now if nobody asked for it yet); it is never this one's successor, so
        // the locks are always taken from newer to older.
        if (previous_)
            previous_->appendRuns(*out, runs_, fresh_);
        else
            for (const Run& run : runs_)
                out->append(std::string_view(fresh_).substr(run.at, run.size));
        text_ = std::move(out);
    } catch (...) {
        failed_ = true;
        previous_.reset();
        runs_ = {};
        fresh_ = {};
        throw;
    }
    previous_.reset();
    runs_ = {};
    fresh_ = {};
}

void DocumentText::appendRuns(std::string& out, const std::vector<Run>& runs, std::string_view fresh) const {
    std::lock_guard lock(mutex_);
    ensureWhole();
    // A text on file is read with one read of the stretch its runs cover when they are many (a change inside a
    // long list leaves a run per piece: thousands of small reads, each checked against the file, cost more than
    // reading the stretch once); a few runs are read one by one.
    std::string stretch;
    std::size_t stretchAt = 0;
    std::string_view whole = text_ ? std::string_view(*text_) : std::string_view();
    if (!text_) {
        std::size_t fromFile = 0, lo = SIZE_MAX, hi = 0;
        for (const Run& run : runs)
            if (!run.fresh) {
                ++fromFile;
                lo = std::min(lo, run.at);
                hi = std::max(hi, run.at + run.size);
            }
        if (fromFile > kRunsReadOneByOne) {
            stretch.resize(hi - lo);
            if (!file_->read(lo, hi - lo, stretch.data()))
                throw std::runtime_error("the saved document changed on the disk since it was written");
            stretchAt = lo;
            whole = stretch;
        }
    }
    for (const Run& run : runs) {
        if (run.fresh) {
            out.append(fresh.substr(run.at, run.size));
        } else if (text_ || !stretch.empty()) {
            out.append(whole.substr(run.at - stretchAt, run.size));
        } else {
            const std::size_t at = out.size();
            out.resize(at + run.size);
            if (!file_->read(run.at, run.size, out.data() + at))
                throw std::runtime_error("the saved document changed on the disk since it was written");
        }
    }
}

std::shared_ptr<const std::string> DocumentText::text() const {
    std::lock_guard lock(mutex_);
    ensureWhole();
    if (text_)
        return text_;
    return std::make_shared<const std::string>(file_->readAll());
}

bool DocumentText::built() const {
    std::lock_guard lock(mutex_);
    return text_ || file_;
}

bool DocumentText::readable() const {
    std::lock_guard lock(mutex_);
    if (failed_)
        return false;
    if (text_)
        return true;
    if (file_)
        return file_->unchanged();
    return !previous_ || previous_->readable();
}

bool DocumentText::equals(std::string_view bytes) const {
    std::lock_guard lock(mutex_);
    if (bytes.size() != size_)
        return false;
    try {
        ensureWhole();
    } catch (const std::exception&) {
        return false;
    }
    return text_ ? *text_ == bytes : file_->holds(bytes);
}

void DocumentText::keepOnFile(std::shared_ptr<const platform::KeptFile> file) const {
    if (!file)
        return;
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
    text_.reset();
    previous_.reset();
    runs_ = {};
    fresh_ = {};
}

void DocumentText::keepLike(const DocumentText& equal) const {
    if (&equal == this)
        return;
    std::shared_ptr<const std::string> text;
    std::shared_ptr<const platform::KeptFile> file;
    {
        // One lock at a time: equal may be older or newer than this text.
        std::lock_guard lock(equal.mutex_);
        text = equal.text_;
        file = equal.file_;
    }
    if (!text && !file)
        return;
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
    file_ = std::move(file);
    previous_.reset();
    runs_ = {};
    fresh_ = {};
}

} // namespace notebook
