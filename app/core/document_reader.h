#pragma once

// The reading rules of the whole document, over any JSON view (json_view.h). Internal to app/core.

#include "core/notebook_data.h"
#include "core/reading_threads.h"
#include "core/record_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <functional>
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

// A day and its list. Nothing of a day whose list holds a wrong type is kept.
template <class V, class List, class Read>
std::pair<QString, List> readDay(std::string_view day, const V& value, const char* name, Read& read) {
    if (value.kind() != JsonKind::Array)
        memberError(name, std::string(day).c_str(), "list", value.kind());
    List list;
    value.forEachElement([&](const V& e) { list.push_back(read(e)); });
    return {record_reader::TextPool::text(day), std::move(list)};
}

template <class V, class List, class Read>
void loadDay(OrderedMap<QString, List>& days, std::string_view day, const V& value, const char* name, Read& read) {
    auto [key, list] = readDay<V, List>(day, value, name, read);
    days.insertOrAssign(key, std::move(list));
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

// What a part of the document holds, read apart from the notebook it goes into, so that parts can be read on
// threads of their own. Each part keeps what it read before a failure and the failure itself.
template <class Result> struct MemberRead {
    Result value{};
    std::exception_ptr failure;

    template <class Read> void run(Read read) noexcept {
        try {
            read(value);
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

// A member's days or records listed, so that parts of them can be read on other threads.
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

// A long list (tasks' or appointments' days, transactions) is read in parts of at least this many days or records,
// and in at most kMostParts parts: small enough parts that the threads finish close together, whichever part is
// slow, and large enough that taking a part costs nothing beside reading it.
constexpr std::size_t kPartFrom = 64;
constexpr std::size_t kMostParts = 16;

// [from, to) of each part of a list of n.
inline std::vector<std::pair<std::size_t, std::size_t>> partsOf(std::size_t n) {
    const std::size_t parts = std::max<std::size_t>(1, std::min(kMostParts, n / kPartFrom));
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t i = 0; i < parts; ++i)
        ranges.emplace_back(n * i / parts, n * (i + 1) / parts);
    return ranges;
}

// Reads the document into d, member by member in the order of meaning: settings, tasks, appointments, rates,
// savings, accounts, transactions, installments. A wrong type inside a member throws and ends the load, leaving
// what was read before (the failing member up to the failing record). With threads, the tasks' and appointments'
// days and the transactions are read in parts, and the accounts and the plans apart, all at once on those threads
// (each keeping what it read up to a failure); they are then put into d in the same order, up to the first
// failure: the result, and the error, are the same as read one after the other.
template <class V> void loadDocument(NotebookData& d, const V& root, ReadingThreads* threads = nullptr) {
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

    auto readTask = [](const V& e) { return record_reader::readTask(e); };
    auto readAppointment = [](const V& e) { return record_reader::readAppointment(e); };
    auto readAccount = [](const V& e) { return record_reader::readAccount(e); };
    auto readTransaction = [](const V& e) { return record_reader::readTransaction(e); };
    auto readPlan = [](const V& e) { return record_reader::readPlan(e); };

    if (!threads) {
        if (is(tasks, JsonKind::Object))
            loadDays(d.tasks, *tasks, "tasks", readTask);
        if (is(appointments, JsonKind::Object))
            loadDays(d.appointments, *appointments, "appointments", readAppointment);
        if (is(rates, JsonKind::Object))
            loadRates(d, *rates);
        if (is(savings, JsonKind::Object))
            loadSavings(d, *savings);
        if (is(accounts, JsonKind::Array))
            appendAll(d.accounts, *accounts, readAccount);
        if (is(transactions, JsonKind::Array))
            appendAll(d.transactions, *transactions, readTransaction);
        if (is(installments, JsonKind::Array))
            appendAll(d.installments, *installments, readPlan);
        return;
    }

    // Every job fills a part of its own; the parts are put together below, on this thread.
    using TaskDays = std::vector<std::pair<QString, TaskList>>;
    using AppointmentDays = std::vector<std::pair<QString, AppointmentList>>;
    std::vector<std::function<void()>> jobs;
    const auto taskDays = is(tasks, JsonKind::Object) ? membersOf(*tasks) : decltype(membersOf(*tasks)){};
    const auto appointmentDays =
        is(appointments, JsonKind::Object) ? membersOf(*appointments) : decltype(membersOf(*appointments)){};
    const auto transactionList =
        is(transactions, JsonKind::Array) ? elementsOf(*transactions) : decltype(elementsOf(*transactions)){};
    const auto taskParts = partsOf(taskDays.size());
    const auto appointmentParts = partsOf(appointmentDays.size());
    const auto transactionParts = partsOf(transactionList.size());
    std::vector<MemberRead<TaskDays>> taskRead(taskParts.size());
    std::vector<MemberRead<AppointmentDays>> appointmentRead(appointmentParts.size());
    MemberRead<AccountList> accountRead;
    std::vector<MemberRead<TransactionList>> transactionRead(transactionParts.size());
    MemberRead<InstallmentList> planRead;

    auto dayJobs = [&](auto& reads, const auto& days, const auto& parts, const char* name, auto read) {
        using List = typename std::decay_t<decltype(reads[0].value)>::value_type::second_type;
        for (std::size_t p = 0; p < parts.size(); ++p)
            jobs.emplace_back([part = &reads[p], days = &days, range = parts[p], name, read]() mutable {
                part->run([&](auto& into) {
                    for (std::size_t i = range.first; i < range.second; ++i)
                        into.push_back(readDay<V, List>((*days)[i].first, (*days)[i].second, name, read));
                });
            });
    };
    dayJobs(taskRead, taskDays, taskParts, "tasks", readTask);
    dayJobs(appointmentRead, appointmentDays, appointmentParts, "appointments", readAppointment);
    if (is(accounts, JsonKind::Array))
        jobs.emplace_back(
            [&] { accountRead.run([&](AccountList& list) { appendAll(list, *accounts, readAccount); }); });
    for (std::size_t p = 0; p < transactionParts.size(); ++p)
        jobs.emplace_back([&, p] {
            transactionRead[p].run([&](TransactionList& part) {
                for (std::size_t i = transactionParts[p].first; i < transactionParts[p].second; ++i)
                    part.push_back(readTransaction(transactionList[i]));
            });
        });
    if (is(installments, JsonKind::Array))
        jobs.emplace_back(
            [&] { planRead.run([&](InstallmentList& list) { appendAll(list, *installments, readPlan); }); });
    threads->run(int(jobs.size()), [&](int i) { jobs[std::size_t(i)](); });

    // In the document's order, up to the first failure.
    auto putDays = [](auto& into, auto& reads, std::size_t count) {
        into.reserve(into.size() + count);
        for (auto& read : reads) {
            for (auto& [day, list] : read.value)
                into.insertOrAssign(day, std::move(list));
            if (read.failure)
                std::rethrow_exception(read.failure);
        }
    };
    auto putRecords = [](auto& into, auto& read) {
        for (auto& record : read.value)
            into.push_back(std::move(record));
        if (read.failure)
            std::rethrow_exception(read.failure);
    };
    putDays(d.tasks, taskRead, taskDays.size());
    putDays(d.appointments, appointmentRead, appointmentDays.size());
    if (is(rates, JsonKind::Object))
        loadRates(d, *rates);
    if (is(savings, JsonKind::Object))
        loadSavings(d, *savings);
    putRecords(d.accounts, accountRead);
    d.transactions.reserve(d.transactions.size() + transactionList.size());
    for (auto& read : transactionRead)
        putRecords(d.transactions, read);
    putRecords(d.installments, planRead);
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
