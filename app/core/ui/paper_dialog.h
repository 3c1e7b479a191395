#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QHBoxLayout;
class QLabel;

// A modal dialog drawn inside the window: a dim veil over the whole window and a paper card in its centre.
// It keeps the notebook look (no system caption) and behaves like a modal dialog: Escape or a tap on the veil
// rejects it, Tab stays inside the card, and the widgets below get no input while it is open.
class PaperDialog : public QWidget {
    Q_OBJECT
public:
    // The dialog covers host->window(); its contents take the given direction.
    PaperDialog(QWidget* host, Qt::LayoutDirection direction);

    QVBoxLayout* body() const { return body_; }
    QHBoxLayout* buttons() const { return buttons_; }
    // Title row: an optional icon and the title text.
    void setTitle(const QPixmap& icon, const QString& title);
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

    QWidget* card_;
    QLabel* titleIcon_;
    QLabel* titleText_;
    QVBoxLayout* body_;
    QHBoxLayout* buttons_;
    QPointer<QWidget> previousFocus_;
    bool open_ = false;
};
