#include "core/ui/paper_dialog.h"

#include "core/bilingual.h"
#include "core/ui/buttons.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The scroll area around a dialog's body. It asks for the body's whole size (a plain scroll area caps its hint at
// a few hundred pixels) and passes the body's height-for-width on, so the card's layout sees the real content;
// its minimum is small, so a window too small for the content scrolls the body instead of squeezing its fields.
class BodyScroll final : public QScrollArea {
public:
    explicit BodyScroll(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus); // Tab goes to the fields, not to the scroll area
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        viewport()->setAutoFillBackground(false);
    }
    QSize sizeHint() const override {
        if (!widget())
            return {0, 0};
        return widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    }
    QSize minimumSizeHint() const override {
        if (!widget())
            return {0, 0};
        const QSize content = widget()->minimumSizeHint();
        return {content.width(), std::min(content.height(), minimumBodyHeight)};
    }
    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override {
        const int h = widget() ? widget()->heightForWidth(width) : -1;
        return h >= 0 ? h : sizeHint().height();
    }

private:
    static constexpr int minimumBodyHeight = 72;
};

} // namespace

PaperDialog::PaperDialog(QWidget* host, Qt::LayoutDirection direction)
    : QWidget(host->window()), card_(new QWidget(this)), titleIcon_(new QLabel(card_)), titleText_(new QLabel(card_)),
      scroll_(new BodyScroll(card_)), bodyWidget_(new QWidget), body_(new QVBoxLayout(bodyWidget_)),
      buttons_(new QHBoxLayout) {
    setObjectName(QStringLiteral("paperDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(direction);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    card_->setObjectName(QStringLiteral("paperDialogCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(paletteSheet(QStringLiteral("#paperDialogCard { background: @cream; border-radius: 16px; }")));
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
    titleText_->hide(); // a dialog without a title (the account form brings its own) leaves no empty row
    titleText_->setFont(sizedFont(font(), 19, QFont::Bold));
    titleText_->setStyleSheet(paletteSheet(QStringLiteral("color: @paperInk;")));
    titleText_->setWordWrap(true);
    titleRow->addWidget(titleIcon_);
    titleRow->addWidget(titleText_, 1);
    outer->addLayout(titleRow);
    bodyWidget_->setObjectName(QStringLiteral("paperDialogBody"));
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(10);
    scroll_->setWidget(bodyWidget_);
    bodyWidget_->setAutoFillBackground(false); // setWidget turned it on; the card's paper shows through
    outer->addWidget(scroll_, 1);
    // Any change of the body's size hint (rows added, a field shown, a text relaid) arrives here as a layout
    // request on the body widget: the card is fitted again.
    bodyWidget_->installEventFilter(this);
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
    titleText_->setVisible(!title.isEmpty());
    scheduleFit();
}

void PaperDialog::setTitleInk(const QColor& ink) {
    titleText_->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
}

QPushButton* PaperDialog::addCancelButton(bool english) {
    QPushButton* cancel =
        addButton(plainButton(pick(english, QStringLiteral("إلغاء"), QStringLiteral("Cancel")), this));
    connect(cancel, &QPushButton::clicked, this, &PaperDialog::reject);
    return cancel;
}

QPushButton* PaperDialog::addButton(QPushButton* button) {
    buttons_->addWidget(button);
    return button;
}

void PaperDialog::setMaximumCardWidth(int width) {
    maxCardWidth_ = width;
    scheduleFit();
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

void PaperDialog::scheduleFit() {
    if (fitPending_)
        return;
    fitPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            fitPending_ = false;
            if (open_)
                fitToWindow();
        },
        Qt::QueuedConnection);
}

void PaperDialog::fitToWindow() {
    QWidget* win = parentWidget();
    setGeometry(win->rect());
    constexpr int margin = 20;
    constexpr int narrowest = 300;
    const int availableWidth = std::max(width() - 2 * margin, 1);
    const int availableHeight = std::max(height() - 2 * margin, 1);
    card_->layout()->activate();
    // As wide as the content asks, within the card's usual width, but never narrower than the content's minimum;
    // the window has the last word (the body then scrolls sideways).
    int w = std::clamp(card_->sizeHint().width(), narrowest, std::max(narrowest, maxCardWidth_));
    w = std::min(std::max(w, card_->minimumSizeHint().width()), availableWidth);
    const int hfw = card_->hasHeightForWidth() ? card_->heightForWidth(w) : -1;
    const int needed = hfw >= 0 ? hfw : card_->sizeHint().height();
    // A body that will scroll gets the room of its scroll bar beside it, so its content keeps its width and
    // does not scroll sideways as well.
    if (needed > availableHeight)
        w = std::min(w + scroll_->verticalScrollBar()->sizeHint().width(), availableWidth);
    const int h = std::min(needed, availableHeight);
    const QRect target((width() - w) / 2, (height() - h) / 2, w, h);
    if (card_->geometry() != target)
        card_->setGeometry(target);
}

void PaperDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette::withAlpha(palette::veil, 110));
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
    if (watched == bodyWidget_ && event->type() == QEvent::LayoutRequest) {
        // The scroll area does not pass its content's new hint on by itself.
        scroll_->updateGeometry();
        scheduleFit();
    }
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
