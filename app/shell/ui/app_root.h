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
    QWidget* currentPage() const { return page_; }

    // Sets the font, palette and title for the whole application. Safe to call more than once.
    static void applyTheme();
    // Looks up the fonts of the theme for the texts the first frame shows (Latin, Arabic, emoji): the font list and
    // the fallback fonts per script, which Qt keeps for every thread. Safe on any thread (Qt's font database is),
    // meant to run on one of its own while the document is read.
    static void lookUpFonts();

private:
    QStackedLayout* stack_;
    QWidget* page_ = nullptr;
};

// The first page, in the saved language: the welcome screen while the user has never chosen between an account
// and local use, the notebook screen otherwise.
QWidget* createFirstPage();
// The welcome screen, its window buttons joined to the window.
QWidget* createWelcomePage(bool english);
// Lets the account screens replace the pages of the TarnwickApp that holds them.
void installPageNavigation();
