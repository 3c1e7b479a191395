/*
 * Lets plain synchronous code wait for a QCoro task while Qt events keep being handled. run and
 * runVoid start a small wrapper coroutine that awaits the task, stores the outcome and quits the
 * local loop.
 */
#pragma once

// Runs a coroutine to its end in a nested event loop and keeps its result or its exception.

#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace synctest {

template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    template <class E> bool threw() const {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }
    // Call it only when threw<E>() is true: an exception of another type would leave this function
    // uncaught.
    template <class E> E exception() const {
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        }
    }
};

template <class T> Outcome<T> run(QCoro::Task<T> task) {
    Outcome<T> out;
    QEventLoop loop;
    bool done = false;
    // State comes in as parameters, not captures, because the lambda object is gone after this
    // statement while its coroutine may still be suspended.
    [](QCoro::Task<T> t, Outcome<T>& o, QEventLoop& l, bool& d) -> QCoro::Task<> {
        try {
            o.value = co_await t;
        } catch (...) {
            o.error = std::current_exception();
        }
        d = true;
        l.quit();
    }(std::move(task), out, loop, done);
    // A task that finished without suspending has already called quit(), which a loop not yet
    // running ignores, so exec() would then never return.
    if (!done)
        loop.exec();
    return out;
}

inline std::exception_ptr runVoid(QCoro::Task<> task) {
    std::exception_ptr error;
    QEventLoop loop;
    bool done = false;
    [](QCoro::Task<> t, std::exception_ptr& e, QEventLoop& l, bool& d) -> QCoro::Task<> {
        try {
            co_await t;
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
        l.quit();
    }(std::move(task), error, loop, done);
    if (!done)
        loop.exec();
    return error;
}

} // namespace synctest
