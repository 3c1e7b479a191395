#include "core/ui/paper_theme.h"

PaperTheme paperTheme(int index) {
    const QColor lightInk(0xFF2C2520u);
    switch (index) {
    case 1:
        return {QColor(0xFFFFFFFFu), lightInk, QColor(0xFFEAE4D7u), QColor(0xFFF4EFE6u), QColor(0xFFE2DBD0u), false};
    case 2:
        return {QColor(0xFF2E2A27u),
                QColor(0xFFEDE7DCu),
                QColor(0xFF23201Eu),
                QColor(0xFF1B1917u),
                QColor(255, 255, 255, int(0.12 * 255 + 0.5)),
                true};
    default:
        return {QColor(0xFFFAF6EEu), lightInk, QColor(0xFFEAE4D7u), QColor(0xFFF4EFE6u), QColor(0xFFE2DBD0u), false};
    }
}

QString paperThemeName(int index, bool english) {
    switch (index) {
    case 1:
        return english ? QStringLiteral("Pure White") : QStringLiteral("أبيض ناصع");
    case 2:
        return english ? QStringLiteral("Dark Mode") : QStringLiteral("ليلي داكن");
    default:
        return english ? QStringLiteral("Warm Cream") : QStringLiteral("كريمي دافئ");
    }
}

int nextThemeOnSwitch(int index) {
    return index == 2 ? 0 : 2;
}
