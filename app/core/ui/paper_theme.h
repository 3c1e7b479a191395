#pragma once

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

// Colours shared by the frame and the pages, independent of the theme.
namespace palette {
inline const QColor brown{0x5D, 0x40, 0x37};       // icons and titles (brown 700)
inline const QColor darkBrown{0x4E, 0x34, 0x2E};   // the side menu's account header (brown 800)
inline const QColor brown600{0x6D, 0x4C, 0x41};    // the selected calendar day
inline const QColor amber{0xFF, 0xB3, 0x00};       // highlights (amber 600)
inline const QColor dialogPaper{0xFA, 0xF6, 0xEE}; // dialog and menu background
inline const QColor paperInk{0x2C, 0x25, 0x20};    // ink on light paper
inline const QColor danger{0xC6, 0x28, 0x28};      // delete and close (red 800)
inline const QColor switchGrey{0x5A, 0x56, 0x4E};  // the theme switch on light paper
} // namespace palette
