/*
 * Maps a theme index to its colours and its name, and switches between light and dark; an index
 * other than 1 or 2 gets the cream values.
 */
#include "core/ui/paper_theme.h"

#include "core/bilingual.h"

PaperTheme paperTheme(int index) {
    using namespace palette;
    switch (index) {
    case 1:
        return {white, paperInk, desk, headerCream, rules, false};
    case 2:
        // 12 % of 255 is 30.6; adding 0.5 before int cuts the fraction rounds the alpha to 31.
        return {darkPage, darkInk, darkDesk, darkHeader, withAlpha(white, int(0.12 * 255 + 0.5)), true};
    default:
        return {cream, paperInk, desk, headerCream, rules, false};
    }
}

QString paperThemeName(int index, bool english) {
    switch (index) {
    case 1:
        return pick(english, QStringLiteral("أبيض ناصع"), QStringLiteral("Pure White"));
    case 2:
        return pick(english, QStringLiteral("ليلي داكن"), QStringLiteral("Dark Mode"));
    default:
        return pick(english, QStringLiteral("كريمي دافئ"), QStringLiteral("Warm Cream"));
    }
}

int nextThemeOnSwitch(int index) {
    return index == 2 ? 0 : 2;
}
