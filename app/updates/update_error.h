#pragma once

#include <stdexcept>

namespace updates {

// Why downloading, checking or starting an installer failed ("status 404", "download too small", ...).
// A developer's text: the user sees only the one failure message of the update flow.
class UpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace updates
