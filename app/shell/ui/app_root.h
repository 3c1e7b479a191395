#pragma once

#include <QWidget>

class QStackedLayout;

// The root of the interface (TarnwickApp): application-wide look (font with fallbacks for
// Arabic and emoji, the paper-beige background, the title) and the one page shown at a time.
class TarnwickApp final : public QWidget {
    Q_OBJECT
public:
    explicit TarnwickApp(QWidget* parent = nullptr);

    // Replaces the shown page; the old page is destroyed (its screen state disposes itself).
    void showPage(QWidget* page);

    // Sets the font, palette and title for the whole application. Safe to call more than once.
    static void applyTheme();

private:
    QStackedLayout* stack_;
    QWidget* page_ = nullptr;
};

// The first page: the notebook screen in the saved language.
QWidget* createFirstPage();
