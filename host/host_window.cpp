#include "host_window.h"

#include <QVBoxLayout>

HostWindow::HostWindow(QWidget* content) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Velmora AI"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content->setParent(this);
    layout->addWidget(content);
    setGeometry(kDefaultX, kDefaultY, kDefaultWidth, kDefaultHeight);
}
