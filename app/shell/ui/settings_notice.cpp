#include "shell/ui/settings_notice.h"

#include "wallet/ui/notice.h"

void showSettingsNotice(QWidget* context, const QString& text, Qt::LayoutDirection direction, int) {
    wallet::ui::NoticeBar::show(context, text, QColor(0x3E, 0x27, 0x23), direction);
}
