#pragma once

#include <QWidget>

// The frameless top-level window that holds the app's root widget as its only content.
class HostWindow final : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(QWidget* content);

    static constexpr int kDefaultX = 10;
    static constexpr int kDefaultY = 10;
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
};
