#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QHBoxLayout;
class QColor;
class QLabel;
class QPushButton;
class QScrollArea;

// A modal dialog drawn inside the window: a dim veil over the whole window and a paper card in its centre.
// It keeps the notebook look (no system caption) and behaves like a modal dialog: Escape or a tap on the veil
// rejects it, Tab stays inside the card, and the widgets below get no input while it is open.
//
// The card follows its content: whenever the body's size hint changes (a row added, a field shown, a text
// relaid) the card is fitted again, and when the window is too small for it the body scrolls between the fixed
// title and buttons. Build the body with body() and the buttons with buttons(); nothing else is needed.
class PaperDialog : public QWidget {
    Q_OBJECT
public:
    // The dialog covers host->window(); its contents take the given direction.
    PaperDialog(QWidget* host, Qt::LayoutDirection direction);

    QVBoxLayout* body() const { return body_; }
    // The widget that holds the body, inside the scroll area.
    QWidget* bodyWidget() const { return bodyWidget_; }
    QWidget* card() const { return card_; }
    QScrollArea* bodyScroll() const { return scroll_; }
    // The card's widest width when its content asks for more (default 560).
    void setMaximumCardWidth(int width);
    QHBoxLayout* buttons() const { return buttons_; }
    // The quiet "Cancel" at the start of the button row: closes the dialog and changes nothing.
    QPushButton* addCancelButton(bool english);
    // Adds a button to the row, after those already there, and returns it.
    QPushButton* addButton(QPushButton* button);
    // Title row: an optional icon and the title text.
    void setTitle(const QPixmap& icon, const QString& title);
    // The title's ink (the paper's ink unless a dialog warns, such as a deletion in dark red).
    void setTitleInk(const QColor& ink);
    QString title() const;

    // Shows the dialog and returns at once; finished() follows when it closes.
    void open();
    bool isOpen() const { return open_; }

    void accept() { done(true); }
    void reject() { done(false); }
    void done(bool accepted);

    // The dialog shown on top in a window, if any (tests use it to reach the open dialog).
    static PaperDialog* topmost(QWidget* window = nullptr);

signals:
    void finished(bool accepted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fitToWindow();
    void scheduleFit();

    QWidget* card_;
    QLabel* titleIcon_;
    QLabel* titleText_;
    QScrollArea* scroll_;
    QWidget* bodyWidget_;
    QVBoxLayout* body_;
    QHBoxLayout* buttons_;
    QPointer<QWidget> previousFocus_;
    int maxCardWidth_ = 560;
    bool open_ = false;
    bool fitPending_ = false;
};
