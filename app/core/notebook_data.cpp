/*
 * Sets a new notebook's starting rates and numbers its states: construction and touch() each draw
 * a fresh revision from one atomic counter, so threads filling notebooks at once never draw the
 * same number. A move copies the number along with the data.
 */
#include "core/notebook_data.h"

#include "core/notebook_pieces.h"

#include <atomic>

namespace {
std::atomic<quint64> g_lastRevision = 0; // records are also filled on the start-up read-ahead thread
}

void NotebookData::touch() {
    revision = ++g_lastRevision;
}

NotebookData::NotebookData() : revision(++g_lastRevision) {
    rates.reserve(worldCurrencies().size());
    for (const WorldCurrency& c : worldCurrencies())
        rates[c.code] = c.usdRate;
}

// Defaulted here because destroying pieces needs the full NotebookPieces, which the header only
// declares.
NotebookData::~NotebookData() = default;
NotebookData::NotebookData(NotebookData&&) noexcept = default;
NotebookData& NotebookData::operator=(NotebookData&&) noexcept = default;

// Leaves revision as it is, so the caller must call touch() for the change to be saved.
void NotebookData::clearRecords() {
    tasks.clear();
    appointments.clear();
    accounts.clear();
    savings.clear();
    transactions.clear();
    installments.clear();
}

namespace notebook {
const char* const aiProviders[3] = {"Gemini (Google)", "Claude (Anthropic)", "OpenAI (ChatGPT)"};

bool isAiProvider(QStringView text) {
    // The whole text must match, case included.
    for (const char* p : aiProviders)
        if (text == QLatin1String(p))
            return true;
    return false;
}
} // namespace notebook
