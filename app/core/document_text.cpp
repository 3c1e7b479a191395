#include "core/document_text.h"

#include <string_view>
#include <utility>

namespace notebook {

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

std::shared_ptr<const std::string> DocumentText::text() const {
    std::lock_guard lock(mutex_);
    if (text_)
        return text_;
    // The previous document first (built now if nobody asked for it yet); it is never this one's successor, so
    // the locks are always taken from newer to older.
    std::shared_ptr<const std::string> source;
    if (previous_)
        source = previous_->text();
    auto out = std::make_shared<std::string>();
    out->reserve(size_);
    for (const Run& run : runs_) {
        const std::string_view from = run.fresh ? std::string_view(fresh_) : std::string_view(*source);
        out->append(from.substr(run.at, run.size));
    }
    text_ = std::move(out);
    previous_.reset();
    runs_ = {};
    fresh_ = {};
    return text_;
}

bool DocumentText::built() const {
    std::lock_guard lock(mutex_);
    return text_ != nullptr;
}

void DocumentText::share(const std::shared_ptr<const std::string>& equal) const {
    const std::shared_ptr<const std::string> own = text();
    if (!equal || own == equal || *own != *equal)
        return;
    std::lock_guard lock(mutex_);
    text_ = equal;
}

} // namespace notebook
