#include "sync/ui/sync_screen_link.h"

#include "core/screen_state.h"
#include "sync/screen_sync.h"
#include "sync/ui/conflict_dialog.h"
#include "sync/velmora_sync.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorosignal.h>

namespace {

void showNotice(QWidget* screen, const QString& text, quint32 argb, int ms) {
    auto* bar = new QLabel(text, screen);
    bar->setObjectName(QStringLiteral("syncNotice"));
    bar->setWordWrap(true);
    bar->setAlignment(Qt::AlignCenter);
    bar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; padding: 12px; border-radius: 6px; }")
                           .arg(QColor::fromRgba(argb).name()));
    const int width = qMin(screen->width() - 32, 640);
    bar->setFixedWidth(qMax(width, 200));
    bar->adjustSize();
    bar->move((screen->width() - bar->width()) / 2, qMax(0, screen->height() - bar->height() - 24));
    bar->show();
    bar->raise();
    QTimer::singleShot(ms, bar, &QObject::deleteLater);
}

} // namespace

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
    views.notice = [guard](const QString& text, quint32 argb, int ms) {
        if (guard)
            showNotice(guard, text, argb, ms);
    };
    ScreenSync::attach(state, *appSync, std::move(views));
}
