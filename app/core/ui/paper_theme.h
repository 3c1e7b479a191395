#pragma once

#include "core/ui/palette.h"

#include <QColor>
#include <QString>

// The colours of the notebook for one paper theme: 0 warm cream, 1 pure white, 2 dark.
struct PaperTheme {
    QColor page;   // the paper of both pages, the binding and dialogs drawn on paper
    QColor ink;    // text and icons on the page
    QColor desk;   // behind the notebook
    QColor header; // the header bar
    QColor lines;  // the ruled lines
    bool dark = false;
};

PaperTheme paperTheme(int index);
// The name of a theme in the settings, in the given language.
QString paperThemeName(int index, bool english);
// The header's theme switch: dark becomes warm cream, either light theme becomes dark.
int nextThemeOnSwitch(int index);
