// The document writer: NotebookData -> text in the exact form of nlohmann's dump(1), written straight from the
// records (UTF-16 to UTF-8 and JSON escaping in one pass, doubles through nlohmann's own shortest round-trip
// formatter), so the screen can encode the whole document after every change within a frame.

#include "core/bilingual.h"
#include "core/notebook_json.h"

#include "core/notebook_pieces.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <functional>

using nlohmann::ordered_json;

namespace notebook {
namespace {

// Non-finite numbers cannot be written as JSON numbers (nlohmann writes null, which no reader accepts as an
// amount and which would make the whole document fail to load); they are written as 0.0.
double finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}

class Writer {
public:
    explicit Writer(std::string& out) : m_out(out) {}

    void raw(std::string_view s) { m_out.append(s); }
    void raw(char c) { m_out.push_back(c); }

    void newline(int depth) {
        m_out.push_back('\n');
        m_out.append(std::size_t(depth), ' ');
    }

    // Starts a member of an object at depth: first member or not decides the separator.
    void key(std::string_view name, int depth, bool& first) {
        if (!first)
            m_out.push_back(',');
        first = false;
        newline(depth);
        m_out.push_back('"');
        m_out.append(name); // member names of the format are plain ASCII
        m_out.append("\": ");
    }
    void textKey(const QString& name, int depth, bool& first) {
        if (!first)
            m_out.push_back(',');
        first = false;
        newline(depth);
        string(name);
        m_out.append(": ");
    }

    void boolean(bool v) { m_out.append(v ? "true" : "false"); }

    void integer(long long v) {
        char buf[24];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        m_out.append(buf, res.ptr);
    }

    void real(double v) {
        char buf[64];
        char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, finite(v));
        m_out.append(buf, end);
    }

    void string(const QString& s) {
        m_out.push_back('"');
        const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
        const char16_t* end = p + s.size();
        while (p < end) {
            // Runs of plain ASCII are the common case: copy them in one go.
            const char16_t* run = p;
            while (p < end && *p < 0x80 && *p >= 0x20 && *p != '"' && *p != '\\')
                ++p;
            if (p != run) {
                const std::size_t at = m_out.size();
                m_out.resize(at + std::size_t(p - run));
                char* dst = m_out.data() + at;
                for (const char16_t* q = run; q < p; ++q)
                    *dst++ = char(*q);
            }
            if (p == end)
                break;
            const char16_t c = *p++;
            if (c < 0x80) {
                escape(c);
            } else if (c < 0x800) {
                m_out.push_back(char(0xC0 | (c >> 6)));
                m_out.push_back(char(0x80 | (c & 0x3F)));
            } else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                m_out.push_back(char(0xF0 | (cp >> 18)));
                m_out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
                m_out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
                m_out.push_back(char(0x80 | (cp & 0x3F)));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                m_out.push_back('?'); // a lone surrogate, as QString::toUtf8 writes it
            } else {
                m_out.push_back(char(0xE0 | (c >> 12)));
                m_out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
                m_out.push_back(char(0x80 | (c & 0x3F)));
            }
        }
        m_out.push_back('"');
    }

private:
    void escape(char16_t c) {
        switch (c) {
        case '"':
            m_out.append("\\\"");
            return;
        case '\\':
            m_out.append("\\\\");
            return;
        case '\b':
            m_out.append("\\b");
            return;
        case '\t':
            m_out.append("\\t");
            return;
        case '\n':
            m_out.append("\\n");
            return;
        case '\f':
            m_out.append("\\f");
            return;
        case '\r':
            m_out.append("\\r");
            return;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char esc[6] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
            m_out.append(esc, 6);
        }
        }
    }

    std::string& m_out;
};

void writeTask(Writer& w, const TaskItem& t, int depth);

void writeTaskList(Writer& w, const TaskList& list, int depth) {
    w.raw('[');
    bool firstItem = true;
    for (const auto& t : list) {
        if (!firstItem)
            w.raw(',');
        firstItem = false;
        w.newline(depth + 1);
        writeTask(w, *t, depth + 1);
    }
    w.newline(depth);
    w.raw(']');
}

void writeTask(Writer& w, const TaskItem& t, int depth) {
    bool first = true;
    w.raw('{');
    w.key("id", depth + 1, first), w.string(t.id);
    w.key("title", depth + 1, first), w.string(t.title);
    w.key("priority", depth + 1, first), w.string(t.priority);
    w.key("isDone", depth + 1, first), w.boolean(t.isDone);
    if (!t.subtasks.empty())
        w.key("subtasks", depth + 1, first), writeTaskList(w, t.subtasks, depth + 1);
    if (t.doneKey)
        w.key("doneKey", depth + 1, first), w.string(*t.doneKey);
    w.newline(depth);
    w.raw('}');
}

void writeAppointment(Writer& w, const AppointmentItem& a, int depth) {
    bool first = true;
    w.raw('{');
    w.key("id", depth + 1, first), w.string(a.id);
    w.key("title", depth + 1, first), w.string(a.title);
    w.key("hourSlot", depth + 1, first), w.string(a.hourSlot);
    w.key("level", depth + 1, first), w.integer(a.level);
    if (a.minute != 0)
        w.key("minute", depth + 1, first), w.integer(a.minute);
    if (a.planId)
        w.key("planId", depth + 1, first), w.string(*a.planId);
    if (a.paymentIndex)
        w.key("paymentIndex", depth + 1, first), w.integer(*a.paymentIndex);
    w.newline(depth);
    w.raw('}');
}

void writeAccount(Writer& w, const WalletAccount& a, int depth) {
    bool first = true;
    w.raw('{');
    w.key("id", depth + 1, first), w.string(a.id);
    w.key("name", depth + 1, first), w.string(a.name);
    w.key("currency", depth + 1, first), w.string(a.currency->code);
    w.key("balance", depth + 1, first), w.real(a.balance);
    w.newline(depth);
    w.raw('}');
}

void writeTransaction(Writer& w, const WalletTransaction& t, int depth) {
    bool first = true;
    w.raw('{');
    w.key("id", depth + 1, first), w.string(t.id);
    w.key("title", depth + 1, first), w.string(t.title);
    w.key("accountName", depth + 1, first), w.string(t.accountName);
    w.key("amount", depth + 1, first), w.real(t.amount);
    w.key("symbol", depth + 1, first), w.string(t.symbol);
    w.key("isExpense", depth + 1, first), w.boolean(t.isExpense);
    w.key("type", depth + 1, first), w.string(t.type);
    w.key("date", depth + 1, first), w.string(t.date);
    if (!t.countsInBalance)
        w.key("countsInBalance", depth + 1, first), w.boolean(false);
    if (t.toRef)
        w.key("toRef", depth + 1, first), w.string(*t.toRef);
    if (t.toAmount)
        w.key("toAmount", depth + 1, first), w.real(*t.toAmount);
    if (t.toSymbol)
        w.key("toSymbol", depth + 1, first), w.string(*t.toSymbol);
    w.newline(depth);
    w.raw('}');
}

void writePayment(Writer& w, const InstallmentPayment& p, int depth) {
    bool first = true;
    w.raw('{');
    w.key("amount", depth + 1, first), w.real(p.amount);
    w.key("dueDate", depth + 1, first), w.string(p.dueDate.toIsoString());
    w.key("isPaid", depth + 1, first), w.boolean(p.isPaid);
    if (p.paidTxId)
        w.key("paidTxId", depth + 1, first), w.string(*p.paidTxId);
    w.newline(depth);
    w.raw('}');
}

void writePlan(Writer& w, const InstallmentPlan& p, int depth) {
    bool first = true;
    w.raw('{');
    w.key("id", depth + 1, first), w.string(p.id);
    w.key("title", depth + 1, first), w.string(p.title);
    w.key("accountName", depth + 1, first), w.string(p.accountName);
    w.key("totalAmount", depth + 1, first), w.real(p.totalAmount);
    w.key("payments", depth + 1, first);
    if (p.payments.empty()) {
        w.raw("[]");
    } else {
        w.raw('[');
        bool firstItem = true;
        for (const auto& pay : p.payments) {
            if (!firstItem)
                w.raw(',');
            firstItem = false;
            w.newline(depth + 2);
            writePayment(w, *pay, depth + 2);
        }
        w.newline(depth + 1);
        w.raw(']');
    }
    w.newline(depth);
    w.raw('}');
}

template <class List, class WriteOne> void writeList(Writer& w, const List& list, int depth, WriteOne writeOne) {
    if (list.empty()) {
        w.raw("[]");
        return;
    }
    w.raw('[');
    bool firstItem = true;
    for (const auto& item : list) {
        if (!firstItem)
            w.raw(',');
        firstItem = false;
        w.newline(depth + 1);
        writeOne(w, *item, depth + 1);
    }
    w.newline(depth);
    w.raw(']');
}

void writeNumberMap(Writer& w, const OrderedMap<QString, double>& map, int depth) {
    bool first = true;
    w.raw('{');
    for (const auto& [code, value] : map)
        w.textKey(code, depth + 1, first), w.real(value);
    if (first) {
        w.raw('}');
        return;
    }
    w.newline(depth);
    w.raw('}');
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// A day map: only days with records. Each day is one piece: its key and its list.
template <class Map, class WriteDay> void writeDays(Writer& w, const Map& days, WriteDay writeDay) {
    bool first = true;
    w.raw('{');
    std::size_t index = 0;
    for (const auto& [day, list] : days) {
        const std::size_t at = index++;
        if (list.empty())
            continue;
        if (!first)
            w.raw(',');
        first = false;
        w.newline(2);
        writeDay(at, day, list);
    }
    if (first) {
        w.raw('}');
        return;
    }
    w.newline(1);
    w.raw('}');
}

// A wallet list of the document; each record is one piece.
template <class List, class WriteOne> void writeRecords(Writer& w, const List& list, WriteOne writeOne) {
    if (list.empty()) {
        w.raw("[]");
        return;
    }
    w.raw('[');
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            w.raw(',');
        w.newline(2);
        writeOne(i, *list[i]);
    }
    w.newline(1);
    w.raw(']');
}

namespace text {
void writeTaskDay(Writer& w, const QString& day, const TaskList& list) {
    w.string(day);
    w.raw(": ");
    writeList(w, list, 2, writeTask);
}
void writeAppointmentDay(Writer& w, const QString& day, const AppointmentList& list) {
    w.string(day);
    w.raw(": ");
    writeList(w, list, 2, writeAppointment);
}

void writeHead(Writer& w, const NotebookData& d) {
    bool first = true;
    w.raw('{');
    w.key("version", 1, first), w.integer(1);
    w.key("settings", 1, first);
    bool f = true;
    w.raw('{');
    w.key("isEnglish", 2, f), w.boolean(d.isEnglish);
    w.key("paperTheme", 2, f), w.integer(d.paperTheme);
    if (d.weekStart)
        w.key("weekStart", 2, f), w.integer(*d.weekStart);
    w.key("defaultCurrency", 2, f), w.string(d.defaultCurrency->code);
    w.key("aiEnabled", 2, f), w.boolean(d.aiEnabled);
    w.key("aiProvider", 2, f), w.string(d.aiProvider);
    w.key("autoStart", 2, f), w.boolean(d.autoStart);
    w.key("trayHintShown", 2, f), w.boolean(d.trayHintShown);
    w.newline(1);
    w.raw('}');
}

void writeRates(Writer& w, const NotebookData& d) {
    bool f = true;
    w.raw('{');
    if (d.ratesUpdated)
        w.key("updated", 2, f), w.string(d.ratesUpdated->toIsoString());
    w.key("values", 2, f), writeNumberMap(w, d.rates, 2);
    w.newline(1);
    w.raw('}');
}

void writeSavings(Writer& w, const NotebookData& d) {
    writeNumberMap(w, d.savings, 1);
}
} // namespace text

// Writes every piece of the document in place: the whole encoding.
struct WritePieces {
    void taskDay(Writer& w, std::size_t, const QString& day, const TaskList& list) { text::writeTaskDay(w, day, list); }
    void appointmentDay(Writer& w, std::size_t, const QString& day, const AppointmentList& list) {
        text::writeAppointmentDay(w, day, list);
    }
    void account(Writer& w, std::size_t, const WalletAccount& a) { writeAccount(w, a, 2); }
    void transaction(Writer& w, std::size_t, const WalletTransaction& t) { writeTransaction(w, t, 2); }
    void plan(Writer& w, std::size_t, const InstallmentPlan& p) { writePlan(w, p, 2); }
    void rates(Writer& w, const NotebookData& d) { text::writeRates(w, d); }
    void savings(Writer& w, const NotebookData& d) { text::writeSavings(w, d); }
    template <class WriteList> void list(PieceList, WriteList writeList) { writeList(); }
};

template <class Pieces> void writeDocument(Writer& w, const NotebookData& d, Pieces& pieces) {
    text::writeHead(w, d);
    bool first = false; // "version" and "settings" came before
    w.key("tasks", 1, first);
    pieces.list(PieceList::TaskDays, [&] {
        writeDays(w, d.tasks,
                  [&](std::size_t i, const QString& day, const TaskList& list) { pieces.taskDay(w, i, day, list); });
    });
    w.key("appointments", 1, first);
    pieces.list(PieceList::AppointmentDays, [&] {
        writeDays(w, d.appointments, [&](std::size_t i, const QString& day, const AppointmentList& list) {
            pieces.appointmentDay(w, i, day, list);
        });
    });
    w.key("rates", 1, first), pieces.rates(w, d);
    w.key("accounts", 1, first);
    pieces.list(PieceList::Accounts, [&] {
        writeRecords(w, d.accounts, [&](std::size_t i, const WalletAccount& a) { pieces.account(w, i, a); });
    });
    w.key("savings", 1, first), pieces.savings(w, d);
    w.key("transactions", 1, first);
    pieces.list(PieceList::Transactions, [&] {
        writeRecords(w, d.transactions,
                     [&](std::size_t i, const WalletTransaction& t) { pieces.transaction(w, i, t); });
    });
    w.key("installments", 1, first);
    pieces.list(PieceList::Plans, [&] {
        writeRecords(w, d.installments, [&](std::size_t i, const InstallmentPlan& p) { pieces.plan(w, i, p); });
    });
    w.newline(0);
    w.raw('}');
}

// Plans the next document: a piece whose text is unchanged becomes a run of the previous document's text, all
// the rest (changed pieces, the separators and sections between pieces) is written into the fresh text. Notes
// where each piece lies in the new document. No byte of the previous document is read here.
struct PlannedPieces {
    Writer& w;
    const std::string& fresh;     // written through w
    const DocumentText* previous; // the document the pieces' places refer to, or null
    const NotebookPieces& pieces;
    ListPlace* places; // of each list, in previous until the list is planned
    std::vector<DocumentText::Run> runs;
    std::size_t copied = 0;         // bytes of the new document that are runs of the previous one
    std::size_t freshDone = 0;      // fresh bytes already in a run
    std::size_t dropped = 0;        // fresh bytes written but found in the previous document (see copy)
    std::size_t listAt = 0;         // where the list being written starts
    std::size_t previousListAt = 0; // where it started in the previous document

    std::size_t size() const { return copied + fresh.size() - dropped; }

    void endFresh() {
        if (fresh.size() > freshDone)
            runs.push_back({freshDone, fresh.size() - freshDone, true});
        freshDone = fresh.size();
    }

    void copy(std::size_t at, std::size_t n) {
        // Two pieces of the same list, side by side with only the separator between them in the new document and
        // the separator's length apart in the previous one, were neighbours there too (anything else between them
        // is longer, and a piece never starts right after a list's end), so the separator lies between them there:
        // the two copies become one run. Most of a document is thus one run per list.
        static constexpr std::string_view separator = ",\n    ";
        const std::size_t pending = fresh.size() - freshDone;
        if (!runs.empty() && !runs.back().fresh) {
            DocumentText::Run& last = runs.back();
            const std::size_t lastEnd = last.at + last.size;
            if (pending == 0 && at == lastEnd) {
                last.size += n;
                copied += n;
                return;
            }
            if (pending == separator.size() && at == lastEnd + pending &&
                std::string_view(fresh).substr(freshDone) == separator) {
                last.size += pending + n;
                copied += pending + n;
                dropped += pending;
                freshDone = fresh.size();
                return;
            }
        }
        endFresh();
        runs.push_back({at, n, false});
        copied += n;
    }

    // A list whose text did not change is one run of the previous document; its pieces keep their places, which
    // count from the list's start. Otherwise its pieces are planned one by one.
    template <class WriteList> void list(PieceList which, WriteList writeList) {
        ListPlace& place = places[std::size_t(which)];
        const quint64 stamp = pieces.listStamp(which);
        const std::size_t at = size();
        if (previous && place.placed && place.textStamp == stamp && place.at + place.size <= previous->size()) {
            copy(place.at, place.size);
        } else {
            listAt = at;
            previousListAt = place.placed ? place.at : 0;
            writeList();
        }
        place = {true, stamp, at, size() - at};
    }

    void write(Piece& piece, const std::function<void(Writer&)>& encode) {
        const std::size_t at = size();
        const std::size_t previousAt = previousListAt + piece.textAt;
        if (previous && piece.textStamp == piece.stamp && previousAt + piece.textSize <= previous->size())
            copy(previousAt, piece.textSize);
        else
            encode(w);
        piece.textStamp = piece.stamp;
        piece.textAt = at - listAt;
        piece.textSize = size() - at;
    }

    void taskDay(Writer&, std::size_t i, const QString& day, const TaskList& list) {
        write(*pieces.taskDays()[i], [&](Writer& pw) { text::writeTaskDay(pw, day, list); });
    }
    void appointmentDay(Writer&, std::size_t i, const QString& day, const AppointmentList& list) {
        write(*pieces.appointmentDays()[i], [&](Writer& pw) { text::writeAppointmentDay(pw, day, list); });
    }
    void account(Writer&, std::size_t i, const WalletAccount& a) {
        write(*pieces.accounts()[i], [&](Writer& pw) { writeAccount(pw, a, 2); });
    }
    void transaction(Writer&, std::size_t i, const WalletTransaction& t) {
        write(*pieces.transactions()[i], [&](Writer& pw) { writeTransaction(pw, t, 2); });
    }
    void plan(Writer&, std::size_t i, const InstallmentPlan& p) {
        write(*pieces.plans()[i], [&](Writer& pw) { writePlan(pw, p, 2); });
    }
    void rates(Writer& pw, const NotebookData& d) { text::writeRates(pw, d); }
    void savings(Writer& pw, const NotebookData& d) { text::writeSavings(pw, d); }
};

} // namespace

bool NotebookPieces::scanSmallSections(const NotebookData& data, NotebookChange& found) {
    std::string head, rates, savings;
    Writer h(head), r(rates), s(savings);
    text::writeHead(h, data);
    text::writeRates(r, data);
    text::writeSavings(s, data);
    found.settings = head != head_;
    found.rates = rates != rates_;
    found.savings = savings != savings_;
    if (!found.settings && !found.rates && !found.savings)
        return false;
    head_ = std::move(head);
    rates_ = std::move(rates);
    savings_ = std::move(savings);
    return true;
}

std::shared_ptr<const std::string> NotebookPieces::document(const NotebookData& data, bool* changed) {
    scan(data);
    return documentOfScan(data, changed)->text();
}

std::shared_ptr<const std::string> NotebookPieces::touchedDocument(const NotebookData& data) {
    return touchedDocumentText(data)->text();
}

std::shared_ptr<const DocumentText> NotebookPieces::touchedDocumentText(const NotebookData& data) {
    scanIfTouched(data);
    return documentOfScan(data, nullptr);
}

std::shared_ptr<const DocumentText> NotebookPieces::documentOfScan(const NotebookData& data, bool* changed) {
    // A document whose bytes can no longer be had (the file it lies in was written into by someone else) is
    // neither handed out again nor copied from: every piece is encoded anew.
    if (document_ && !document_->readable())
        document_.reset();
    const bool fresh = !document_ || documentAt_ != lastChange_;
    if (changed)
        *changed = fresh;
    if (!fresh)
        return document_;
    // Documents wait for their predecessor's text; when nobody asked for several in a row (the save thread is
    // behind), the predecessor is put together here, so a chain of them never grows long.
    if (document_ && document_->pendingDepth() >= 4) {
        try {
            document_->text();
        } catch (const std::exception&) {
            document_.reset();
        }
    }
    std::string text;
    text.reserve(document_ ? 4096 + document_->size() / 64 : 4096);
    Writer w(text);
    PlannedPieces planned{w, text, document_.get(), *this, listPlaces_, {}};
    writeDocument(w, data, planned);
    planned.endFresh();
    const std::size_t size = planned.size();
    document_ = std::make_shared<const DocumentText>(document_, std::move(planned.runs), std::move(text), size);
    documentAt_ = lastChange_;
    return document_;
}

std::string toJson(const NotebookData& d) {
    std::string out;
    // Roughly the size of the last document keeps reallocation off the hot path.
    static thread_local std::size_t lastSize = 4096;
    out.reserve(lastSize + lastSize / 8);
    Writer w(out);
    WritePieces pieces;
    writeDocument(w, d, pieces);
    lastSize = out.size();
    return out;
}

ordered_json toJsonObject(const NotebookData& d) {
    ordered_json settings = ordered_json::object();
    settings["isEnglish"] = d.isEnglish;
    settings["paperTheme"] = d.paperTheme;
    if (d.weekStart)
        settings["weekStart"] = *d.weekStart;
    settings["defaultCurrency"] = utf8(d.defaultCurrency->code);
    settings["aiEnabled"] = d.aiEnabled;
    settings["aiProvider"] = utf8(d.aiProvider);
    settings["autoStart"] = d.autoStart;
    settings["trayHintShown"] = d.trayHintShown;

    auto days = [](const auto& map) {
        ordered_json out = ordered_json::object();
        for (const auto& [day, list] : map) {
            if (list.empty())
                continue;
            ordered_json items = ordered_json::array();
            for (const auto& item : list)
                items.push_back(item->toJson());
            out[utf8(day)] = std::move(items);
        }
        return out;
    };
    auto numbers = [](const OrderedMap<QString, double>& map) {
        ordered_json out = ordered_json::object();
        for (const auto& [code, value] : map)
            out[utf8(code)] = finite(value);
        return out;
    };
    auto list = [](const auto& records) {
        ordered_json out = ordered_json::array();
        for (const auto& r : records)
            out.push_back(r->toJson());
        return out;
    };

    ordered_json rates = ordered_json::object();
    if (d.ratesUpdated)
        rates["updated"] = utf8(d.ratesUpdated->toIsoString());
    rates["values"] = numbers(d.rates);

    ordered_json doc = ordered_json::object();
    doc["version"] = 1;
    doc["settings"] = std::move(settings);
    doc["tasks"] = days(d.tasks);
    doc["appointments"] = days(d.appointments);
    doc["rates"] = std::move(rates);
    doc["accounts"] = list(d.accounts);
    doc["savings"] = numbers(d.savings);
    doc["transactions"] = list(d.transactions);
    doc["installments"] = list(d.installments);
    return doc;
}

void addStartDefaults(NotebookData& data) {
    if (data.accounts.empty())
        data.accounts.push_back(std::make_unique<WalletAccount>(
            QStringLiteral("acc_1"),
            pick(data.isEnglish, QStringLiteral("الحساب الرئيسي"), QStringLiteral("Main Account")),
            *data.defaultCurrency, 0.0));
    if (data.savings.empty())
        data.savings[QStringLiteral("USD")] = 0.0;
}

} // namespace notebook
