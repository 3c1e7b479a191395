#pragma once

#include "core/ui/paper_theme.h"
#include "core/ui/pictures_ahead.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QIcon;
class QLabel;
class QToolButton;
class HeaderPill;
class ThemeSwitch;
class ApprovedNotebookLogo;

// The header bar, 56 high, that also serves as the window's caption. Left to right, in both languages: menu
// button, logo, title, (assistant chip), free space, (sync badge), language pill, clock pill, theme switch and
// the three window buttons. The places of the assistant chip and the sync badge are kept for their owners.
class HeaderBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;

    explicit HeaderBar(QWidget* parent = nullptr);
    // The line icons a new bar draws (the first theme, not maximized), to draw ahead while the app starts.
    static std::vector<pictures_ahead::Picture> picturesAhead();

    void setEnglish(bool english);
    void setTheme(int themeIndex);
    void setClockText(const QString& text);
    void setMaximized(bool maximized);
    // Widgets owned by other parts of the screen, placed where the header keeps room for them.
    void setAssistantChip(QWidget* chip);
    void setSyncBadge(QWidget* badge);

    QString clockText() const;
    QToolButton* menuButton() const { return menuButton_; }
    HeaderPill* languagePill() const { return languagePill_; }
    ThemeSwitch* themeSwitch() const { return themeSwitch_; }
    QToolButton* maximizeButton() const { return maximize_; }

signals:
    void menuRequested();
    void languageToggled();
    void themeToggled();
    void minimizeRequested();
    void maximizeToggled();
    void closeRequested();
    // Press-and-drag on the free parts of the bar (the window bridge moves the window).
    void dragRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyTexts();
    void applyColors();
    QIcon maximizeIcon() const;

    bool english_ = false;
    bool maximized_ = false;
    int theme_ = 0;
    QPoint pressPos_;
    bool pressed_ = false;
    QHBoxLayout* row_;
    QToolButton* menuButton_;
    ApprovedNotebookLogo* logo_;
    QLabel* title_;
    QHBoxLayout* assistantSlot_;
    QHBoxLayout* syncSlot_;
    HeaderPill* languagePill_;
    HeaderPill* clockPill_;
    ThemeSwitch* themeSwitch_;
    QToolButton* minimize_;
    QToolButton* maximize_;
    QToolButton* close_;
};

// A rounded pill with an icon and a text, used for the language and the clock.
class HeaderPill final : public QWidget {
    Q_OBJECT
public:
    HeaderPill(bool clickable, QWidget* parent = nullptr);
    void setIcon(const QPixmap& icon);
    void setText(const QString& text);
    QString text() const;
    void setColors(const QColor& background, const QColor& ink);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* icon_;
    QLabel* text_;
    QColor background_;
    bool clickable_;
};

// The theme switch: a pill 52 x 28 with a round white knob. Dark theme: amber, knob right, a sun; otherwise
// grey-brown, knob left, a moon.
class ThemeSwitch final : public QWidget {
    Q_OBJECT
public:
    explicit ThemeSwitch(QWidget* parent = nullptr);
    void setDark(bool dark);
    bool isDark() const { return dark_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool dark_ = false;
};
