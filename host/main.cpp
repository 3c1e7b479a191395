// The host: owns the top-level window and runs the app library inside it.
// Exit code 1 when the app cannot be loaded or cannot build its view; 0 after a normal quit.

#include "app_loader.h"
#include "host_window.h"
#include "platform/quit_on_terminate.h"

#include "engine/binary_messenger.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    // Answered before Qt starts, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("VelmoraAI %s\n", VELMORA_VERSION);
            return 0;
        }
    }

    QApplication application(argc, argv);
    // On X11 the application name is the window's class, which the desktop entry names in StartupWMClass.
    QApplication::setApplicationName(QStringLiteral("Velmora AI"));
    // Names the installed desktop entry (velmora-ai.desktop), so Wayland desktops match the window to its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora-ai"));
    installQuitOnTerminate();

    AppLoader loader(QCoreApplication::applicationDirPath());
    if (!loader.load()) {
        std::fprintf(stderr, "VelmoraAI: %s\n", qUtf8Printable(loader.error()));
        return 1;
    }

    engine::MessageHub hub;
    const QByteArray assetsDir = QDir(loader.dataDir()).filePath(QStringLiteral("assets")).toUtf8();
    VelmoraEngineContext context{kVelmoraEngineAbi, &hub.appSide(), assetsDir.constData(), argc, argv};
    QWidget* content = loader.entry()(&context);
    if (!content) {
        std::fprintf(stderr, "VelmoraAI: the app could not build its view\n");
        return 1;
    }

    auto window = std::make_unique<HostWindow>(content);
    window->show();
    const int rc = application.exec();
    window.reset(); // the app's widgets go before the hub they talk through
    return rc == 0 ? 0 : rc;
}
