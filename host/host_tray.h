#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The icon in the notification area: its tooltip, its balloon and its menu ("open", a separator,
// "quit"; "open" is the default item, shown bold). A left click or a double click asks to show the
// window. The system's own limits on the texts are kept on every platform: the tooltip holds 127
// characters, a balloon title 63 and its body 255 (UTF-16 units; a character is never cut in half).
class HostTray final : public QObject {
    Q_OBJECT
public:
    static constexpr int kTipLimit = 127;
    static constexpr int kBalloonTitleLimit = 63;
    static constexpr int kBalloonBodyLimit = 255;

    HostTray(const QString& iconFile, QObject* parent = nullptr);
    ~HostTray() override;

    // Shows the icon when the desktop has a notification area (the icon's image is read then).
    void add();
    void remove();
    // The icon is in the notification area (tooltips and balloons are skipped otherwise).
    bool present() const;

    void setTexts(const QString& open, const QString& quit, const QString& tip);
    void showBalloon(const QString& title, const QString& body);

    QString openText() const { return open_; }
    QString quitText() const { return quit_; }
    QString tipText() const { return tip_; }
    QMenu* menu() const { return menu_; }
    QSystemTrayIcon* icon() const { return icon_; }

    // The text cut to at most `limit` UTF-16 units, without splitting a surrogate pair.
    static QString cut(const QString& text, int limit);

signals:
    void showRequested();
    void quitRequested();

private:
    void applyTexts();

    QString open_ = QStringLiteral("Open");
    QString quit_ = QStringLiteral("Quit completely");
    QString tip_ = QStringLiteral("Velmora AI");
    QMenu* menu_;
    QAction* openAction_;
    QAction* quitAction_;
    QSystemTrayIcon* icon_;
    QString iconFile_;
};
