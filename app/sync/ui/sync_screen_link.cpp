#include "sync/ui/sync_screen_link.h"

#include "core/screen_state.h"
#include "core/ui/notice_bar.h"
#include "sync/screen_sync.h"
#include "sync/ui/conflict_dialog.h"
#include "sync/velmora_sync.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorosignal.h>

void attachSyncToScreen(QWidget* screen, TarnwickScreenState& state) {
    if (!appSync || !screen)
        return;
    QPointer<QWidget> guard(screen);
    ScreenSync::Views views;
    views.askConflict = [guard, &state](const SyncConflict& conflict) -> QCoro::Task<bool> {
        if (!guard)
            co_return true;
        QPointer<ConflictDialog> dialog = new ConflictDialog(conflict, state.isEnglish(), guard);
        // The answer reaches this coroutine through a call queued on the dialog itself, so the dialog must live
        // until then: it is deleted here, not when it closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->open();
        [[maybe_unused]] const auto closed = co_await qCoro(dialog.data(), &PaperDialog::finished);
        const bool keepMine = !dialog || dialog->keepsMine();
        if (dialog)
            dialog->deleteLater();
        co_return keepMine;
    };
    views.notice = [guard, &state](const QString& text, NoticeTone tone, int ms) {
        if (guard)
            NoticeBar::show(guard, text, tone, state.dir(), ms);
    };
    ScreenSync::attach(state, *appSync, std::move(views));
}
