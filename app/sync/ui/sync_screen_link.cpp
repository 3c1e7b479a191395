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
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
        co_return ConflictDialog::keepsMine(result);
    };
    views.notice = [guard, &state](const QString& text, NoticeTone tone, int ms) {
        if (guard)
            NoticeBar::show(guard, text, tone, state.dir(), ms);
    };
    ScreenSync::attach(state, *appSync, std::move(views));
}
