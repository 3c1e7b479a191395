#pragma once

#include <QString>
#include <Qt>

class QWidget;

// A message at the bottom of the window on the notebook's dark brown, shown for the given time.
void showSettingsNotice(QWidget* context, const QString& text, Qt::LayoutDirection direction, int shownMs);
