#pragma once

#include <QColor>
#include <QString>

// Every colour of the notebook by name: the paper themes, the ink, the accents of buttons and notices. Views take
// their colours from here and nowhere else; style sheets name them as @name (see paletteSheet).
namespace palette {

inline const QColor paperShade{0xEC, 0xE7, 0xDC};     // the screen behind the notebook
inline const QColor cream{0xFA, 0xF6, 0xEE};          // the warm cream paper: page, dialogs, menus, the planner tab
inline const QColor white{0xFF, 0xFF, 0xFF};          // pure white paper, text on filled buttons
inline const QColor paperInk{0x2C, 0x25, 0x20};       // ink on light paper
inline const QColor desk{0xEA, 0xE4, 0xD7};           // the desk behind a light notebook
inline const QColor headerCream{0xF4, 0xEF, 0xE6};    // the header bar on light paper
inline const QColor rules{0xE2, 0xDB, 0xD0};          // ruled lines on light paper
inline const QColor darkPage{0x2E, 0x2A, 0x27};       // the dark paper
inline const QColor darkInk{0xED, 0xE7, 0xDC};        // ink on dark paper
inline const QColor darkDesk{0x23, 0x20, 0x1E};       // the desk behind the dark notebook
inline const QColor darkHeader{0x1B, 0x19, 0x17};     // the header bar on dark paper
inline const QColor brown{0x5D, 0x40, 0x37};          // icons, titles, labels and main buttons (brown 700)
inline const QColor darkBrown{0x4E, 0x34, 0x2E};      // the side menu's account header, pressed buttons (brown 800)
inline const QColor deepBrown{0x3E, 0x27, 0x23};      // the notice bar (brown 900)
inline const QColor brown600{0x6D, 0x4C, 0x41};       // the selected calendar day
inline const QColor brown500{0x79, 0x55, 0x48};       // focus rings, open tasks
inline const QColor brown400{0x8D, 0x6E, 0x63};       // soft shadows and strokes
inline const QColor brown300{0xA1, 0x88, 0x7F};       // open task groups
inline const QColor brown200{0xBC, 0xAA, 0xA4};       // done tasks, faint brown on light paper
inline const QColor brown100{0xD7, 0xCC, 0xC8};       // brown icons and text on dark paper
inline const QColor brown50{0xEF, 0xE3, 0xDC};        // chips and badges on light paper
inline const QColor bodyInk{0x3E, 0x35, 0x30};        // body text of dialogs
inline const QColor mutedInk{0x6D, 0x62, 0x5A};       // secondary lines
inline const QColor fadedInk{0x7A, 0x6E, 0x66};       // small lines of the side menu
inline const QColor greyInk{0x8A, 0x80, 0x78};        // disabled entries
inline const QColor fieldBorder{0xCD, 0xBF, 0xB3};    // the border of text fields and pickers
inline const QColor menuBorder{0xD7, 0xCC, 0xC0};     // the border of menus and light cards
inline const QColor menuDivider{0xE2, 0xD8, 0xCC};    // dividers in the side menu
inline const QColor paleCream{0xF3, 0xEC, 0xE0};      // quick-bar chips and calendar headers
inline const QColor cardHover{0xF3, 0xE9, 0xDC};      // a light card under the pointer
inline const QColor cardPaper{0xFF, 0xFD, 0xF8};      // account cards on light paper
inline const QColor darkCard{0x3A, 0x34, 0x2E};       // cards on dark paper
inline const QColor darkCardBorder{0x5A, 0x50, 0x46}; // the border of cards on dark paper
inline const QColor foldShadow{0x3E, 0x27, 0x1A};     // the shadow of the fold between pages
inline const QColor veil{0x1B, 0x14, 0x10};           // the dim veil behind dialogs and the side menu
inline const QColor ringHole{0x4A, 0x45, 0x3E};       // the holes of the spiral binding
inline const QColor metalLight{0xE6, 0xE4, 0xE0};     // the light end of the binding's wire
inline const QColor metalMid{0xA8, 0xA4, 0x9D};       // the middle of the binding's wire
inline const QColor metalDark{0x6E, 0x6A, 0x64};      // the dark end of the binding's wire
inline const QColor stoneGrey{0x9E, 0x9A, 0x94};      // days outside the shown month
inline const QColor switchGrey{0x5A, 0x56, 0x4E};     // the theme switch on light paper
inline const QColor amber50{0xFF, 0xF8, 0xE1};        // the assistant chip
inline const QColor amber100{0xFF, 0xEC, 0xB3};       // the assistant chip under the pointer
inline const QColor amber{0xFF, 0xB3, 0x00};          // highlights (amber 600)
inline const QColor amberDeep{0xFF, 0xA0, 0x00};      // installments and normal appointments (amber 700)
inline const QColor amberDark{0xE6, 0x8A, 0x00};      // the sun of the theme switch
inline const QColor paleAmber{0xFF, 0xE0, 0x82};      // the sun's glow
inline const QColor orange{0xEF, 0x6C, 0x00};         // failures that are not the user's fault (orange 800)
inline const QColor danger{0xC6, 0x28, 0x28};         // delete, close and errors (red 800)
inline const QColor red700{0xD3, 0x2F, 0x2F};         // Fridays in the calendar
inline const QColor red600{0xE5, 0x39, 0x35};         // expenses and overdue plans
inline const QColor redAccent{0xFF, 0x52, 0x52};      // urgent appointments
inline const QColor paleRed{0xFF, 0xCD, 0xD2};        // the warning icon on the notice bar
inline const QColor success{0x2E, 0x7D, 0x32};        // surplus, paid and matching sums (green 800)
inline const QColor green{0x43, 0xA0, 0x47};          // deposits and done groups (green 600)
inline const QColor green200{0xA5, 0xD6, 0xA7};       // the border of the savings box
inline const QColor green100{0xC8, 0xE6, 0xC9};       // done chips
inline const QColor sage{0xD6, 0xE5, 0xD8};           // the wallet tab
inline const QColor sagePaper{0xEE, 0xF6, 0xEC};      // the savings box on light paper
inline const QColor sageBorder{0xA5, 0xC9, 0xA9};     // the savings box's border on light paper
inline const QColor darkSage{0x2F, 0x3B, 0x33};       // the savings box on dark paper
inline const QColor darkSageBorder{0x4C, 0x6A, 0x55}; // the savings box's border on dark paper
inline const QColor teal{0x00, 0x89, 0x7B};           // deposit buttons and good news (teal 600)
inline const QColor teal500{0x00, 0x96, 0x88};        // low-priority appointments
inline const QColor teal800{0x00, 0x69, 0x5C};        // notices about other days
inline const QColor tealOnDark{0x4D, 0xB6, 0xAC};     // teal buttons on dark paper (teal 300)
inline const QColor blueOnDark{0x64, 0xB5, 0xF6};     // blue buttons on dark paper (blue 300)
inline const QColor blue{0x1E, 0x88, 0xE5};           // transfers (blue 600)
inline const QColor linkBlue{0x15, 0x65, 0xC0};       // links and the server's side in conflicts (blue 800)
inline const QColor plainNotice{0x45, 0x3A, 0x35};    // plain notices inside dialogs

// The colour with the given opacity (0 to 255).
inline QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// The colour of a name above ("brown", "danger"); an invalid colour for an unknown name.
QColor named(const QString& name);

} // namespace palette

// A style sheet with every @name replaced by that palette colour ("color: @brown;"), so style sheets hold no colour
// values of their own. An unknown name is left as it is, which makes Qt ignore the rule (and a test catches it).
QString paletteSheet(QString sheet);
