// The host: owns the top-level window, the tray icon and the single-instance rule, and runs the app
// library inside its window. Exit code 1 when the app cannot be loaded or cannot build its view; 0 after
// a normal quit and for a second instance.

#include "app_loader.h"
#include "host_options.h"
#include "host_window.h"
#include "platform/debug_console.h"
#include "platform/executable_folder.h"
#include "platform/heap_ahead.h"
#include "platform/quit_on_terminate.h"
#include "platform/session_bus.h"
#include "single_instance.h"

#include "engine/binary_messenger.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace {

QStringList argumentsAfterProgram(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// A second instance makes no window and loads no app: it only asks the first one to show itself
// (unless it was started for the tray, as at sign-in) and ends with 0.
int runAsSecondInstance(int argc, char** argv, const HostOptions& options) {
    if (!options.startInTray) {
        QCoreApplication application(argc, argv);
        SingleInstance::askRunningInstanceToShow();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("VelmoraAI %s\n", VELMORA_VERSION);
            return 0;
        }
    }
    nameUnreachableSessionBus(); // before any thread: it may set an environment variable
    attachDebugConsole();
    const HostOptions options = parseHostArguments(argumentsAfterProgram(argc, argv));

    SingleInstance instance;
    if (!instance.claim())
        return runAsSecondInstance(argc, argv, options);

    // What this thread allocates while Qt starts and the first frame is drawn (a few megabytes, more with a larger
    // window) lands on heap pages put in place on another thread meanwhile (and again below).
    const HeapAhead heapAhead(std::size_t(8) << 20);
    std::jthread fillingHeap(&HeapAhead::fill, &heapAhead);

    // The app library is loaded, and its work that needs no application object started (reading the document), on
    // a thread of its own while Qt starts here. The single-instance claim made the program's first Qt object on this
    // thread, so Qt counts this one as the main thread.
    std::optional<AppLoader> loader;
    bool loaded = false;
    std::thread loading;
    if (const QString folder = executableFolder(); !folder.isEmpty()) {
        loader.emplace(folder);
        loading = std::thread([&] {
            loaded = loader->load();
            if (loaded)
                loader->prepare();
        });
    }

    QApplication application(argc, argv);
    // The session bus, which Qt's accessibility support asks for while the screen is built, is connected ahead; then
    // the heap's pages are put in place again: where the connection forks the process, the pages are shared with the
    // copy after it, each to be claimed back on its next write.
    fillingHeap.join();
    const SessionBusAhead sessionBus([&heapAhead] { heapAhead.fill(); });
    // On X11 the application name is the window's class, which the desktop entry names in StartupWMClass.
    QApplication::setApplicationName(QStringLiteral("Velmora AI"));
    // Names the installed desktop entry (velmora-ai.desktop), so Wayland desktops match the window to its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora-ai"));
    // Hidden in the tray is still running: only a complete quit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    installQuitOnTerminate();

    if (loading.joinable()) {
        loading.join();
    } else { // the system did not name the executable's folder: Qt finds it another way
        loader.emplace(QCoreApplication::applicationDirPath());
        loaded = loader->load();
    }
    if (!loaded) {
        std::fprintf(stderr, "VelmoraAI: %s\n", qUtf8Printable(loader->error()));
        return 1;
    }

    engine::MessageHub hub;
    const QString assetsDir = QDir(loader->dataDir()).filePath(QStringLiteral("assets"));
    const QByteArray assetsPath = assetsDir.toUtf8();
    std::vector<const char*> appArgv;
    for (const QByteArray& argument : options.appArguments)
        appArgv.push_back(argument.constData());
    VelmoraEngineContext context{kVelmoraEngineAbi, &hub.appSide(), assetsPath.constData(),
                                 static_cast<int>(appArgv.size()), appArgv.data()};
    QWidget* content = loader->entry()(&context);
    if (!content) {
        std::fprintf(stderr, "VelmoraAI: the app could not build its view\n");
        return 1;
    }

    auto window = std::make_unique<HostWindow>(content, hub.hostSide(),
                                               QDir(assetsDir).filePath(QStringLiteral("images/logo.png")));
    QObject::connect(window.get(), &HostWindow::finished, &application, [] { QCoreApplication::exit(0); });
    QObject::connect(&instance, &SingleInstance::showRequested, window.get(), &HostWindow::showFromTray);
    instance.listen();
    window->start(options.startInTray);

    const int rc = application.exec();
    window->savePlacement(); // stopped by the system (session end): keep where the window was
    window.reset();          // the app's widgets go before the hub they talk through
    return rc;
}
