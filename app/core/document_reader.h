#pragma once

// The reading rules of the whole document, over any JSON view (json_view.h). Internal to app/core.

#include "core/notebook_data.h"
#include "core/record_reader.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <future>
#include <optional>
#include <utility>
#include <vector>

namespace document_reader {

using record_reader::Slot;

[[noreturn]] inline void memberError(const char* member, const char* key, const char* expected, JsonKind found) {
    record_reader::typeError(member, key, expected, found);
}

template <class V> void loadSettings(NotebookData& d, const V& s) {
    Slot<V> paperTheme, weekStart, defaultCurrency, aiEnabled, aiProvider, autoStart, trayHintShown;
    s.forEachMember([&](std::string_view k, const V& v) {
        if (k == "paperTheme")
            paperTheme = v;
        else if (k == "weekStart")
            weekStart = v;
        else if (k == "defaultCurrency")
            defaultCurrency = v;
        else if (k == "aiEnabled")
            aiEnabled = v;
        else if (k == "aiProvider")
            aiProvider = v;
        else if (k == "autoStart")
            autoStart = v;
        else if (k == "trayHintShown")
            trayHintShown = v;
    });
    const char* r = "settings";
    // Values the interface cannot show (a fourth paper theme, an eighth weekday) read as the default.
    const int theme = record_reader::optionalInt(paperTheme, r, "paperTheme").value_or(0);
    d.paperTheme = theme >= 0 && theme <= 2 ? theme : 0;
    const std::optional<int> week = record_reader::optionalInt(weekStart, r, "weekStart");
    d.weekStart = week && *week >= 1 && *week <= 7 ? week : std::nullopt;
    const std::optional<QString> code = record_reader::optionalText(defaultCurrency, r, "defaultCurrency");
    d.defaultCurrency = &currencyByCode(code ? QStringView(*code) : QStringView());
    d.aiEnabled = record_reader::exactlyTrue(aiEnabled);
    if (aiProvider && aiProvider->kind() == JsonKind::String) {
        const QString provider = record_reader::toQString(aiProvider->string());
        if (notebook::isAiProvider(provider))
            d.aiProvider = provider;
    }
    d.autoStart = !record_reader::exactlyFalse(autoStart);
    d.trayHintShown = record_reader::exactlyTrue(trayHintShown);
}

template <class V, class List, class Read>
void loadDay(OrderedMap<QString, List>& days, std::string_view day, const V& value, const char* name, Read& read) {
    if (value.kind() != JsonKind::Array)
        memberError(name, std::string(day).c_str(), "list", value.kind());
    List list;
    value.forEachElement([&](const V& e) { list.push_back(read(e)); });
    days.insertOrAssign(record_reader::TextPool::text(day), std::move(list));
}

template <class V, class List, class Read>
void loadDays(OrderedMap<QString, List>& days, const V& member, const char* name, Read read) {
    member.forEachMember([&](std::string_view day, const V& value) { loadDay(days, day, value, name, read); });
}

template <class V> void loadRates(NotebookData& d, const V& rates) {
    Slot<V> values, updated;
    rates.forEachMember([&](std::string_view k, const V& v) {
        if (k == "values")
            values = v;
        else if (k == "updated")
            updated = v;
    });
    if (values && values->kind() == JsonKind::Object) {
        values->forEachMember([&](std::string_view code, const V& v) {
            if (!isNumberKind(v.kind()))
                return;
            double* rate = d.rates.find(record_reader::toQString(code));
            const double value = record_reader::numberValue(v);
            if (rate && value > 0)
                *rate = value;
        });
    }
    const std::optional<QString> text = record_reader::optionalText(updated, "rates", "updated");
    d.ratesUpdated = text ? LocalDateTime::tryParseIso(*text) : std::nullopt;
}

template <class V> void loadSavings(NotebookData& d, const V& savings) {
    savings.forEachMember([&](std::string_view code, const V& v) {
        if (isNumberKind(v.kind()))
            d.savings.insertOrAssign(record_reader::toQString(code), record_reader::numberValue(v));
    });
}

template <class V, class List, class Read> void appendAll(List& list, const V& member, Read read) {
    member.forEachElement([&](const V& e) { list.push_back(read(e)); });
}

// What the document's members hold, read apart from the notebook they go into, so that large members can be read
// on threads of their own. Each part keeps what it read before a failure and the failure itself.
template <class Result> struct MemberRead {
    Result value{};
    std::exception_ptr failure;

    template <class Read> static MemberRead run(Read read) {
        MemberRead out;
        try {
            read(out.value);
        } catch (...) {
            out.failure = std::current_exception();
        }
        return out;
    }
};

// A member's days or records listed, so that a part of them can be read on another thread.
template <class V> std::vector<std::pair<std::string_view, V>> membersOf(const V& object) {
    std::vector<std::pair<std::string_view, V>> members;
    object.forEachMember([&](std::string_view k, const V& v) { members.emplace_back(k, v); });
    return members;
}
template <class V> std::vector<V> elementsOf(const V& array) {
    std::vector<V> elements;
    array.forEachElement([&](const V& e) { elements.push_back(e); });
    return elements;
}

// Below this many days or records a member is read on one thread: a thread costs more than reading them.
constexpr std::size_t kHalvesFrom = 64;

// Reads the n days or records of a member into `into` as read(part, from, to) reads those in [from, to): for a
// large member, the second half on a thread of its own (with a text pool of its own) while this thread reads the
// first, the second half then added by append(into, second). A failure in the first half ends the read there and
// the second half is dropped; one in the second half keeps what that half read before it: the result and the
// error are those of a read in order.
template <class Part, class Read, class Append> void readInHalves(Part& into, std::size_t n, Read read, Append append) {
    if (n < kHalvesFrom) {
        read(into, 0, n);
        return;
    }
    const std::size_t half = n / 2;
    std::future<MemberRead<Part>> later = std::async(std::launch::async, [&] {
        const record_reader::TextPool threadPool;
        return MemberRead<Part>::run([&](Part& part) { read(part, half, n); });
    });
    struct Wait { // the other thread ends before what it reads goes, however this half ends
        std::future<MemberRead<Part>>& later;
        ~Wait() {
            if (later.valid())
                later.wait();
        }
    } wait{later};
    read(into, 0, half);
    MemberRead<Part> second = later.get();
    append(into, second.value);
    if (second.failure)
        std::rethrow_exception(second.failure);
}

// The days of a member, in halves as above.
template <class V, class List, class Read>
void loadDaysInHalves(OrderedMap<QString, List>& days, const V& member, const char* name, Read read) {
    const auto members = membersOf(member);
    readInHalves(
        days, members.size(),
        [&](OrderedMap<QString, List>& part, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                loadDay(part, members[i].first, members[i].second, name, read);
        },
        [](OrderedMap<QString, List>& into, OrderedMap<QString, List>& second) {
            for (auto& [day, list] : second)
                into.insertOrAssign(day, std::move(list));
        });
}

// The records of a list member, in halves as above.
template <class V, class List, class Read> void appendAllInHalves(List& list, const V& member, Read read) {
    const std::vector<V> elements = elementsOf(member);
    readInHalves(
        list, elements.size(),
        [&](List& part, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                part.push_back(read(elements[i]));
        },
        [](List& into, List& second) {
            for (auto& record : second)
                into.push_back(std::move(record));
        });
}

struct WalletLists {
    AccountList accounts;
    TransactionList transactions;
    InstallmentList installments;
    int done = 0; // how many of the three lists were read to the end
};

// Reads the document into d, member by member in the order of meaning: settings, tasks, appointments, rates,
// savings, accounts, transactions, installments. A wrong type inside a member throws and ends the load, leaving
// what was read before (the failing member up to the failing record). In parallel, the tasks, the appointments and
// the wallet lists are read at once on three threads, and the tasks' days, the appointments' days and the
// transactions each in two halves on threads of their own; all is put into d in that same order, up to the first
// failure: the result, and the error, are the same as read one after the other.
template <class V> void loadDocument(NotebookData& d, const V& root, bool inParallel = false) {
    if (root.kind() != JsonKind::Object)
        return;
    const record_reader::TextPool pool; // repeated values share one text
    Slot<V> settings, tasks, appointments, rates, savings, accounts, transactions, installments;
    root.forEachMember([&](std::string_view k, const V& v) {
        if (k == "settings")
            settings = v;
        else if (k == "tasks")
            tasks = v;
        else if (k == "appointments")
            appointments = v;
        else if (k == "rates")
            rates = v;
        else if (k == "savings")
            savings = v;
        else if (k == "accounts")
            accounts = v;
        else if (k == "transactions")
            transactions = v;
        else if (k == "installments")
            installments = v;
    });
    auto is = [](const Slot<V>& s, JsonKind kind) { return s && s->kind() == kind; };
    if (is(settings, JsonKind::Object))
        loadSettings(d, *settings);

    auto readAppointments = [&](OrderedMap<QString, AppointmentList>& days) {
        std::optional<record_reader::TextPool> threadPool; // a thread of its own has a pool of its own
        if (inParallel)
            threadPool.emplace();
        if (!is(appointments, JsonKind::Object))
            return;
        auto read = [](const V& e) { return record_reader::readAppointment(e); };
        if (inParallel)
            loadDaysInHalves(days, *appointments, "appointments", read);
        else
            loadDays(days, *appointments, "appointments", read);
    };
    auto readWallet = [&](WalletLists& lists) {
        std::optional<record_reader::TextPool> threadPool;
        if (inParallel)
            threadPool.emplace();
        if (is(accounts, JsonKind::Array))
            appendAll(lists.accounts, *accounts, [](const V& e) { return record_reader::readAccount(e); });
        ++lists.done;
        if (is(transactions, JsonKind::Array)) {
            auto read = [](const V& e) { return record_reader::readTransaction(e); };
            if (inParallel)
                appendAllInHalves(lists.transactions, *transactions, read);
            else
                appendAll(lists.transactions, *transactions, read);
        }
        ++lists.done;
        if (is(installments, JsonKind::Array))
            appendAll(lists.installments, *installments, [](const V& e) { return record_reader::readPlan(e); });
        ++lists.done;
    };
    using AppointmentsRead = MemberRead<OrderedMap<QString, AppointmentList>>;
    using WalletRead = MemberRead<WalletLists>;
    std::future<AppointmentsRead> appointmentsLater;
    std::future<WalletRead> walletLater;
    if (inParallel) {
        appointmentsLater = std::async(std::launch::async, [&] { return AppointmentsRead::run(readAppointments); });
        walletLater = std::async(std::launch::async, [&] { return WalletRead::run(readWallet); });
    }
    // Whatever happens below, the threads end before the views they read (root's members) go.
    struct Join {
        std::future<AppointmentsRead>& a;
        std::future<WalletRead>& w;
        ~Join() {
            if (a.valid())
                a.wait();
            if (w.valid())
                w.wait();
        }
    } join{appointmentsLater, walletLater};

    if (is(tasks, JsonKind::Object)) {
        auto read = [](const V& e) { return record_reader::readTask(e); };
        if (inParallel)
            loadDaysInHalves(d.tasks, *tasks, "tasks", read);
        else
            loadDays(d.tasks, *tasks, "tasks", read);
    }

    AppointmentsRead appointmentsRead = inParallel ? appointmentsLater.get() : AppointmentsRead::run(readAppointments);
    for (auto& [day, list] : appointmentsRead.value)
        d.appointments.insertOrAssign(day, std::move(list));
    if (appointmentsRead.failure)
        std::rethrow_exception(appointmentsRead.failure);

    if (is(rates, JsonKind::Object))
        loadRates(d, *rates);
    if (is(savings, JsonKind::Object))
        loadSavings(d, *savings);

    WalletRead walletRead = inParallel ? walletLater.get() : WalletRead::run(readWallet);
    WalletLists& lists = walletRead.value;
    auto moveInto = [](auto& to, auto& from) {
        for (auto& record : from)
            to.push_back(std::move(record));
    };
    moveInto(d.accounts, lists.accounts);
    if (lists.done >= 1)
        moveInto(d.transactions, lists.transactions);
    if (lists.done >= 2)
        moveInto(d.installments, lists.installments);
    if (walletRead.failure)
        std::rethrow_exception(walletRead.failure);
}

// Whether a document holds anything the user made: a task or appointment, a transaction, a plan, a second
// account, an account balance or a savings amount other than 0.
template <class V> bool hasUserData(const V& root) {
    if (root.kind() != JsonKind::Object)
        return false;
    Slot<V> tasks, appointments, transactions, installments, accounts, savings;
    root.forEachMember([&](std::string_view k, const V& v) {
        if (k == "tasks")
            tasks = v;
        else if (k == "appointments")
            appointments = v;
        else if (k == "transactions")
            transactions = v;
        else if (k == "installments")
            installments = v;
        else if (k == "accounts")
            accounts = v;
        else if (k == "savings")
            savings = v;
    });
    auto is = [](const Slot<V>& s, JsonKind kind) { return s && s->kind() == kind; };
    auto anyNonEmptyList = [&](const Slot<V>& days) {
        bool found = false;
        if (is(days, JsonKind::Object))
            days->forEachMember([&](std::string_view, const V& v) {
                found = found || (v.kind() == JsonKind::Array && v.hasElements());
            });
        return found;
    };
    auto nonZero = [](const V& v) { return isNumberKind(v.kind()) && record_reader::numberValue(v) != 0; };
    if (anyNonEmptyList(tasks) || anyNonEmptyList(appointments))
        return true;
    if (is(transactions, JsonKind::Array) && transactions->hasElements())
        return true;
    if (is(installments, JsonKind::Array) && installments->hasElements())
        return true;
    if (is(accounts, JsonKind::Array)) {
        int count = 0;
        bool balance = false;
        accounts->forEachElement([&](const V& a) {
            ++count;
            if (a.kind() == JsonKind::Object)
                a.forEachMember([&](std::string_view k, const V& v) {
                    if (k == "balance")
                        balance = balance || nonZero(v);
                });
        });
        if (count > 1 || balance)
            return true;
    }
    bool saved = false;
    if (is(savings, JsonKind::Object))
        savings->forEachMember([&](std::string_view, const V& v) { saved = saved || nonZero(v); });
    return saved;
}

// A copy of a value as nlohmann::ordered_json (the settings kept for emptying the document).
template <class V> nlohmann::ordered_json toOrderedJson(const V& v) {
    switch (v.kind()) {
    case JsonKind::Null:
        return nullptr;
    case JsonKind::Bool:
        return v.boolean();
    case JsonKind::Int64:
        return v.int64();
    case JsonKind::Uint64:
        return v.uint64();
    case JsonKind::Double:
        return v.real();
    case JsonKind::String:
        return std::string(v.string());
    case JsonKind::Array: {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        v.forEachElement([&](const V& e) { out.push_back(toOrderedJson(e)); });
        return out;
    }
    case JsonKind::Object: {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        v.forEachMember([&](std::string_view k, const V& e) { out[std::string(k)] = toOrderedJson(e); });
        return out;
    }
    }
    return nullptr;
}

} // namespace document_reader
