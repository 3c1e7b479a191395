#pragma once

#include "core/notebook_data.h"

#include <random>

// A NotebookData filled with random records: Arabic, English, emoji, quotes, control characters and lone
// surrogates in texts; awkward doubles (0.1, 1e20, 5e-324, -0.0, huge and tiny); every optional key both
// present and absent; groups nested a few levels deep. Same seed, same notebook.
NotebookData randomNotebook(std::uint32_t seed, int scale = 20);

// A random double of the kind that tests a number formatter.
double awkwardDouble(std::mt19937& rng);
