#pragma once

#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/shared_dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include <memory>

// A notebook screen state at a fixed "now" (10 March 2026, 10:00) with a window that holds one planner page.
struct PageFixture {
    ScopedManualClock clock{LocalDateTime(2026, 3, 10, 10, 0)};
    TarnwickScreenState state;
    QWidget window;

    explicit PageFixture(bool english) : state(english) {
        state.initState();
        window.resize(760, 720);
        new QHBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        dialogs::testing::clearWarnings();
    }
    ~PageFixture() {
        for (PaperDialog* d = PaperDialog::topmost(&window); d; d = PaperDialog::topmost(&window))
            d->reject();
    }

    // Tests fill the data directly before they show a page; like every change in the app, that touches it.
    template <class Page, class... Args> Page* show(Args&&... args) {
        state.data().touch();
        auto* page = new Page(state, std::forward<Args>(args)..., &window);
        window.layout()->addWidget(page);
        window.show();
        return page;
    }

    NotebookData& data() { return state.data(); }
    // Shows another day without the page turn.
    void showDay(const QDate& day) {
        state.setViewState([&] {
            state.selectedDate = LocalDateTime(day);
            state.quickDate = LocalDateTime(day);
        });
    }
    PaperDialog* dialog() { return PaperDialog::topmost(&window); }
    template <class W> W* inDialog(const char* name) {
        PaperDialog* d = dialog();
        return d ? d->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
};
