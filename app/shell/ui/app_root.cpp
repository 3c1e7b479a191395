#include "shell/ui/app_root.h"

#include "core/app_storage.h"

#include "account/ui/account_navigation.h"
#include "account/ui/welcome_screen.h"
#include "core/ui/layout_tools.h"
#include "core/ui/palette.h"
#include "platform/font_configuration.h"
#include "shell/ui/notebook_screen_factory.h"
#include "shell/ui/window_frame_hook.h"
#include "sync/velmora_sync.h"
#include "window/ui/window_resize_edges.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QStackedLayout>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {
const QColor kScreenBackground = palette::paperShade;
}

TarnwickApp::TarnwickApp(QWidget* parent) : QWidget(parent) {
    // Every page, and the in-window dialogs over it, lies inside the frameless window's resize grips.
    auto* pages = new QWidget;
    stack_ = new QStackedLayout(pages);
    stack_->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new WindowResizeEdges(pages, this));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kScreenBackground);
    setPalette(pal);
    // The interface's ambient direction stays left to right; each page sets its own.
    setLayoutDirection(Qt::LeftToRight);
    setWindowTitle(QStringLiteral("Velmora AI"));
}

void TarnwickApp::showPage(QWidget* page) {
    QWidget* old = page_;
    page_ = page;
    addUnlaidOut(*stack_, *page);
    stack_->setCurrentWidget(page);
    if (old) {
        stack_->removeWidget(old);
        delete old;
    }
}

void TarnwickApp::applyTheme() {
    // "Segoe UI" is the design font; where it is missing (Linux) the substitutes keep the
    // same feel, and Arabic and emoji fall back to fonts that have those glyphs.
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"),
                               {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
                                QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Color Emoji"),
                                QStringLiteral("DejaVu Sans")});
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(10);
    QApplication::setFont(font);
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora AI"));
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Window, kScreenBackground);
    QApplication::setPalette(pal);
}

void TarnwickApp::lookUpFonts() {
    // The font database takes the system's font configuration as read ahead (when it was), instead of reading it
    // again meanwhile.
    platform::waitForFontConfiguration();
    // One text in the three scripts the first frame shows fills the font database, and finds and reads the fallback
    // fonts per script, for every thread. The fonts themselves (each size and weight) every thread loads for
    // itself, so another weight here would only hold the font database from the interface's thread.
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(10);
    QTextLayout layout(QStringLiteral("Velmora AI 09:00 AM الحساب الرئيسي 🔥🚨⭐📌"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

QWidget* createFirstPage() {
    const bool english = AppStorage::savedEnglish();
    if (!appSync || !appSync->mode)
        return createWelcomePage(english);
    return createNotebookScreen(english);
}

QWidget* createWelcomePage(bool english) {
    auto* welcome = new account::ui::VelmoraWelcomeScreen(english);
    joinWelcomeToWindow(*welcome);
    return welcome;
}

namespace {

TarnwickApp* rootOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (auto* root = qobject_cast<TarnwickApp*>(widget))
            return root;
    return nullptr;
}

// The page is replaced after the current event: the widget that asked may still be on the call stack.
void replacePage(QWidget* from, std::function<QWidget*()> make) {
    QPointer<TarnwickApp> root = rootOf(from);
    if (!root)
        return;
    QTimer::singleShot(0, root.data(), [root, make = std::move(make)] {
        if (root)
            root->showPage(make());
    });
}

} // namespace

void installPageNavigation() {
    auto& navigation = account::ui::AccountNavigation::instance();
    navigation.showNotebook = [](QWidget* from, bool english) {
        replacePage(from, [english] { return createNotebookScreen(english); });
    };
    navigation.showWelcome = [](QWidget* from, bool english) {
        replacePage(from, [english] { return createWelcomePage(english); });
    };
}
