/*
 * Shows the state of the sync engine as an icon button. refresh() is the one place that turns that
 * state into look, icon, colour and tooltip; it runs at construction, on statusChanged and when
 * the ink changes. A click either asks for sign-up or starts a sync pass, whose progress comes
 * back through statusChanged. The language is read only inside refresh(), so after a language
 * switch refresh() has to be called from outside.
 */
#include "account/ui/sync_badge.h"

#include "account/ui/account_icons.h"
#include "core/bilingual.h"
#include "core/ui/palette.h"
#include "sync/velmora_sync.h"

namespace account::ui {

namespace {
constexpr int kIconSize = 22;
} // namespace

SyncBadge::SyncBadge(VelmoraSync& sync, std::function<bool()> english, std::function<void()> openSignup,
                     QWidget* parent)
    : QToolButton(parent), sync_(&sync), english_(std::move(english)), openSignup_(std::move(openSignup)) {
    setObjectName(QStringLiteral("syncBadge"));
    setAutoRaise(true);
    setFixedSize(36, 36);
    setIconSize(QSize(kIconSize, kIconSize));
    setCursor(Qt::PointingHandCursor);
    // The radius of 18 is half the fixed size of 36, which makes the hover background a circle.
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; }"
                                 "QToolButton:hover { background: %1; }")
                      .arg(palette::withAlpha(palette::brown400, 46).name(QColor::HexArgb)));
    connect(&sync, &VelmoraSync::statusChanged, this, &SyncBadge::refresh);
    connect(this, &QToolButton::clicked, this, &SyncBadge::onClick);
    // Without this first call the button would have no icon until the engine's next status change.
    refresh();
}

void SyncBadge::setInk(const QColor& ink) {
    ink_ = ink;
    refresh();
}

void SyncBadge::refresh() {
    // Once the engine is gone the badge keeps its last look.
    if (!sync_)
        return;
    const bool en = english_ && english_();
    auto t = [en](const QString& ar, const QString& english) { return pick(en, ar, english); };
    // The crossed-out cloud is the starting value because two cases share it: no account and
    // offline. Those branches change only the colour and the text.
    AccountIcon icon = AccountIcon::CloudOff;
    QColor color = ink_;
    QString tip;
    if (!sync_->signedIn()) {
        look_ = Look::NoAccount;
        // Fades the local copy, so ink_ itself stays as it was set.
        color.setAlphaF(0.45);
        tip = t(QStringLiteral("بدون حساب: البيانات على هذا الجهاز فقط. انقر لإنشاء حساب"),
                QStringLiteral("No account: data stays on this device. Click to create one"));
    } else {
        switch (sync_->status()) {
        case SyncStatus::idle: {
            look_ = Look::Synced;
            icon = AccountIcon::CloudDone;
            color = palette::success;
            const QString name = sync_->username.value_or(QString());
            tip = t(QStringLiteral("متزامن مع حسابك (@") + name + QLatin1Char(')'),
                    QStringLiteral("Synced with your account (@") + name + QLatin1Char(')'));
            break;
        }
        case SyncStatus::syncing:
            look_ = Look::Syncing;
            icon = AccountIcon::SyncArrows;
            color = palette::linkBlue;
            tip = t(QStringLiteral("جارٍ المزامنة…"), QStringLiteral("Syncing…"));
            break;
        case SyncStatus::offline:
            look_ = Look::Offline;
            color = palette::orange;
            tip = t(QStringLiteral("لا يوجد اتصال. التغييرات محفوظة وستُرفع عند عودة الاتصال."),
                    QStringLiteral("Offline. Changes are kept and will upload later."));
            break;
        case SyncStatus::error:
            look_ = Look::Failed;
            icon = AccountIcon::ErrorOutline;
            color = palette::danger;
            tip = t(QStringLiteral("تعذّرت المزامنة. انقر للمحاولة مرة أخرى."),
                    QStringLiteral("Sync failed. Click to retry."));
            break;
        }
    }
    setIcon(QIcon(accountIconPixmap(icon, color, kIconSize)));
    setToolTip(tip);
    // The button shows no text, so the tooltip also serves as its name for screen readers.
    setAccessibleName(tip);
}

void SyncBadge::onClick() {
    if (!sync_)
        return;
    if (!sync_->signedIn()) {
        if (openSignup_)
            openSignup_();
        return;
    }
    // The pass is not awaited here. The call is made whatever the current status, so a click also
    // reaches the engine while it is syncing or offline.
    sync_->sync();
}

} // namespace account::ui
