/*
 * Passes a settings message to the notice bar in its plain tone.
 */
#include "shell/ui/settings_notice.h"

#include "core/ui/notice_bar.h"

void showSettingsNotice(QWidget* context, const QString& text, Qt::LayoutDirection direction, int) {
    NoticeBar::show(context, text, NoticeTone::Plain, direction);
}
