#include "core/ui/paper_dialog.h"

#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

PaperDialog::PaperDialog(QWidget* host, Qt::LayoutDirection direction)
    : QWidget(host->window()), card_(new QWidget(this)), titleIcon_(new QLabel(card_)), titleText_(new QLabel(card_)),
      body_(new QVBoxLayout), buttons_(new QHBoxLayout) {
    setObjectName(QStringLiteral("paperDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(direction);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    card_->setObjectName(QStringLiteral("paperDialogCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#paperDialogCard { background: #FAF6EE; border-radius: 16px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(36);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(0, 0, 0, 90));
    card_->setGraphicsEffect(shadow);

    auto* outer = new QVBoxLayout(card_);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(14);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleIcon_->hide();
    titleText_->setFont(sizedFont(font(), 19, QFont::Bold));
    titleText_->setStyleSheet(QStringLiteral("color: #2C2520;"));
    titleText_->setWordWrap(true);
    titleRow->addWidget(titleIcon_);
    titleRow->addWidget(titleText_, 1);
    outer->addLayout(titleRow);
    body_->setSpacing(10);
    outer->addLayout(body_);
    buttons_->setSpacing(8);
    buttons_->addStretch(1);
    outer->addSpacing(4);
    outer->addLayout(buttons_);

    host->window()->installEventFilter(this);
}

void PaperDialog::setTitle(const QPixmap& icon, const QString& title) {
    titleIcon_->setPixmap(icon);
    titleIcon_->setVisible(!icon.isNull());
    titleText_->setText(title);
}

QString PaperDialog::title() const {
    return titleText_->text();
}

void PaperDialog::open() {
    previousFocus_ = QApplication::focusWidget();
    open_ = true;
    fitToWindow();
    show();
    raise();
    // Focus the first field of the card, or the card itself so Escape reaches the dialog.
    QWidget* first = card_->nextInFocusChain();
    while (first && first != card_ && (!(first->focusPolicy() & Qt::TabFocus) || !first->isVisibleTo(card_)))
        first = first->nextInFocusChain();
    if (first && first != card_ && card_->isAncestorOf(first))
        first->setFocus(Qt::TabFocusReason);
    else
        setFocus();
}

void PaperDialog::done(bool accepted) {
    if (!open_)
        return;
    open_ = false;
    hide();
    if (previousFocus_)
        previousFocus_->setFocus();
    emit finished(accepted);
    close();
}

PaperDialog* PaperDialog::topmost(QWidget* window) {
    QList<QWidget*> windows;
    if (window)
        windows << window->window();
    else
        windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        const auto dialogs = w->findChildren<PaperDialog*>(Qt::FindDirectChildrenOnly);
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
            if ((*it)->isOpen())
                return *it;
    }
    return nullptr;
}

void PaperDialog::fitToWindow() {
    QWidget* win = parentWidget();
    setGeometry(win->rect());
    const int maxWidth = std::min(width() - 40, 560);
    card_->setMaximumWidth(std::max(maxWidth, 280));
    card_->adjustSize();
    QSize size = card_->sizeHint().expandedTo(card_->minimumSizeHint());
    size.setWidth(std::clamp(size.width(), 300, std::max(300, maxWidth)));
    size.setHeight(std::min(size.height(), height() - 40));
    card_->resize(size);
    card_->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

void PaperDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x1B, 0x14, 0x10, 110));
}

void PaperDialog::mousePressEvent(QMouseEvent* event) {
    // A tap on the veil dismisses, like a tap outside a dialog.
    if (!card_->geometry().contains(event->position().toPoint()))
        reject();
}

void PaperDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter presses the focused button, or the dialog's main button when a field has the focus (fields pass
    // Enter on to their parent).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (focused && card_->isAncestorOf(focused)) {
            focused->click();
            return;
        }
        for (QPushButton* b : card_->findChildren<QPushButton*>())
            if (b->isDefault() && b->isVisible() && b->isEnabled()) {
                b->click();
                return;
            }
    }
    QWidget::keyPressEvent(event);
}

bool PaperDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && open_)
        fitToWindow();
    return QWidget::eventFilter(watched, event);
}

bool PaperDialog::focusNextPrevChild(bool next) {
    // Keep Tab inside the card: walk the focus chain, wrapping at the card's ends.
    QWidget* current = QApplication::focusWidget();
    QWidget* w = current;
    for (int guard = 0; guard < 500 && w; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == current)
            break;
        if (card_->isAncestorOf(w) && w->isVisibleTo(card_) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}
