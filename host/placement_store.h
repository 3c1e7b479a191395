#pragma once

#include "placement.h"

#include <optional>

// The placement record kept as the user value "Placement" between runs.
namespace placement {

std::optional<Record> loadSaved();
// Silently not saved when the value cannot be written.
void store(const Record& record);

} // namespace placement
