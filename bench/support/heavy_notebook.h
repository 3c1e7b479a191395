#pragma once

#include "core/notebook_data.h"

#include <cstdint>

// A synthetic notebook of a heavy user: per year about 1.8k tasks (a sixth of them groups), 1.1k appointments,
// 1.5k transactions and 6 installment plans of 24 payments with their reminders, over 20 accounts, with Arabic
// and English texts. Ten years make a document of about 7–8 MB; one year about a tenth of that.
NotebookData makeHeavyNotebook(int years, std::uint32_t seed = 7);
