// The yardstick of the start-up benchmark: the least a Qt 6 widgets program does to show a window of the
// notebook's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
