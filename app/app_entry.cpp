// The symbols the host looks up in data/app.so: the app's start-up, and what it starts before Qt does.

#include "core/app_context.h"
#include "core/app_storage.h"
#include "core/ui/approved_notebook_logo.h"
#include "core/ui/colour_texts_ahead.h"
#include "core/ui/header_bar.h"
#include "core/ui/pictures_ahead.h"
#include "planner/ui/tasks_list_view.h"
#include "platform/font_configuration.h"
#include "platform/free_memory.h"
#include "shell/ui/account_frame_hook.h"
#include "shell/ui/app_root.h"
#include "shell/ui/screen_updates.h"
#include "shell/ui/settings_frame_hook.h"
#include "shell/ui/sync_frame_hook.h"
#include "shell/ui/window_frame_hook.h"
#include "sync/sync_startup.h"

#include "engine/engine_context.h"

#include <QString>
#include <QWidget>

#include <future>

namespace {

// Start-up in its fixed order: storage first (it never throws), then the server client and the
// sync engine over the sync state file beside the document, then the interface. The logo and the fonts,
// which only the interface needs, are read on threads of their own meanwhile; the document has been read (and
// its records filled) on a thread of its own since velmora_app_prepare.
QWidget* startApp(const VelmoraEngineContext& context) {
    struct EndReadAhead {
        ~EndReadAhead() { AppStorage::endReadAhead(); } // no thread outlives the start, however it ends
    } endReadAhead;
    platform::returnLargeBlocksAtOnce();
    AppContext& app = AppContext::instance();
    app.messenger = context.messenger;
    app.assetsDir = QString::fromUtf8(context.assetsDir ? context.assetsDir : "");
    for (int i = 0; i < context.argc; ++i)
        app.arguments << QString::fromUtf8(context.argv[i]);
    ApprovedNotebookLogo::startLoading(); // decoded meanwhile, for the first frame's header
    // The header's line icons are drawn meanwhile too; the header takes them when it is built.
    pictures_ahead::start(HeaderBar::picturesAhead());
    struct EndPicturesAhead {
        ~EndPicturesAhead() { pictures_ahead::finish(); }
    } endPicturesAhead;
    // The theme's font is set first, so the fonts the first frame needs are looked up meanwhile too; then the task
    // list's priority marks (colour emoji) are drawn there for the first frame.
    TarnwickApp::applyTheme();
    std::future<void> fonts = std::async(std::launch::async, [priorities = TaskListView::prioritiesAhead()]() mutable {
        TarnwickApp::lookUpFonts();
        colour_texts_ahead::drawAhead(std::move(priorities));
    });

    AppStorage::init();
    startSyncEngine(AppStorage::syncFile());
    installSyncFrameHook();
    installSettingsFrameHook();
    installUpdateFrameHook();
    installWindowFrameHook();
    installAccountFrameHook();
    installPageNavigation();

    auto* root = new TarnwickApp();
    root->showPage(createFirstPage());
    fonts.wait(); // long done; no thread outlives the start
    return root;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void velmora_app_prepare(int abiVersion) {
    if (abiVersion != kVelmoraEngineAbi)
        return;
    try {
        platform::returnLargeBlocksAtOnce(); // before the document is read
        AppStorage::readAhead();
        platform::loadFontConfigurationAhead(); // for the theme's fonts, looked up once Qt has started
    } catch (...) {
        // Not started: the storage reads the document itself.
    }
}

extern "C" __attribute__((visibility("default"))) QWidget* velmora_app_main(const VelmoraEngineContext* context) {
    if (!context || context->abiVersion != kVelmoraEngineAbi || !context->messenger)
        return nullptr;
    try {
        return startApp(*context);
    } catch (...) {
        return nullptr;
    }
}
