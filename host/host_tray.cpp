#include "host_tray.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// The logo from the app's assets; a plain notebook mark when it is missing, so the tray never
// shows an empty slot.
QIcon trayIcon(const QString& iconFile) {
    QIcon icon(iconFile);
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x8D, 0x6E, 0x63));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 2, 24, 28), 4, 4);
    p.setBrush(QColor(0xFF, 0xF8, 0xE7));
    p.drawRect(QRectF(10, 6, 15, 20));
    return QIcon(pixmap);
}

} // namespace

HostTray::HostTray(const QString& iconFile, QObject* parent)
    : QObject(parent), menu_(new QMenu), openAction_(menu_->addAction(open_)), icon_(new QSystemTrayIcon(this)),
      iconFile_(iconFile) {
    menu_->addSeparator();
    quitAction_ = menu_->addAction(quit_);
    menu_->setDefaultAction(openAction_);
    icon_->setContextMenu(menu_);
    connect(openAction_, &QAction::triggered, this, &HostTray::showRequested);
    connect(quitAction_, &QAction::triggered, this, &HostTray::quitRequested);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit showRequested();
    });
    applyTexts();
}

HostTray::~HostTray() {
    remove();
    delete menu_;
}

void HostTray::add() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The image is read only when an icon is shown (reading the logo takes a while; without a notification area
    // it is never needed).
    if (icon_->icon().isNull())
        icon_->setIcon(trayIcon(iconFile_));
    icon_->show();
}

void HostTray::remove() {
    icon_->hide();
}

bool HostTray::present() const {
    return icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void HostTray::setTexts(const QString& open, const QString& quit, const QString& tip) {
    open_ = open;
    quit_ = quit;
    tip_ = tip;
    applyTexts();
}

void HostTray::showBalloon(const QString& title, const QString& body) {
    if (present())
        icon_->showMessage(cut(title, kBalloonTitleLimit), cut(body, kBalloonBodyLimit), QSystemTrayIcon::Information);
}

void HostTray::applyTexts() {
    // A lone & would become a keyboard mnemonic; menu items show the text as it is.
    openAction_->setText(QString(open_).replace(u'&', QStringLiteral("&&")));
    quitAction_->setText(QString(quit_).replace(u'&', QStringLiteral("&&")));
    // The menu reads in the direction of its texts (Arabic right to left).
    menu_->setLayoutDirection(open_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    icon_->setToolTip(cut(tip_, kTipLimit));
}

QString HostTray::cut(const QString& text, int limit) {
    if (text.size() <= limit)
        return text;
    QString head = text.left(limit);
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    return head;
}
