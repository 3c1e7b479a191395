#pragma once

#include <QWidget>

// Shown until the notebook frame exists: the app's name on the paper colour.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
