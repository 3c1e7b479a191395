/*
 * Translates the notebook screen's wishes into named host calls with their arguments, picking
 * Arabic or English texts from the screen state. No call here passes a reply handler, so the state
 * is updated without knowing whether the host acted.
 */
#include "window/window_bridge.h"

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "window/window_control.h"

namespace window_bridge {
namespace {

// QString's toStdString encodes as UTF-8, which keeps the Arabic texts intact.
std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

void screenStarted(TarnwickScreenState& state) {
    WindowControl::init();
    WindowControl::call("setAutoStart", engine::EncodableMap{{"on", state.data().autoStart}});
}

void closeToTray(TarnwickScreenState& state) {
    // Read once before the call, so the request and the later update of the flag agree.
    const bool hint = !state.data().trayHintShown;
    WindowControl::call(
        "hideToTray",
        engine::EncodableMap{
            {"hint", hint},
            {"title", utf8(state.t(QStringLiteral("المفكرة ما زالت تعمل بجانب الساعة"),
                                   QStringLiteral("The notebook is still running")))},
            {"body",
             utf8(state.t(
                 QStringLiteral("انقر على أيقونتها لفتحها. للإغلاق النهائي: انقر بالزر الأيمن ← إغلاق البرنامج نهائياً"),
                 QStringLiteral("Click it to open again. To quit: right-click it → Quit completely")))},
        });
    // Skipped when the hint was already shown, so later closes change no state.
    if (hint)
        state.setState([&state] { state.data().trayHintShown = true; });
}

void hideToTrayQuietly() {
    WindowControl::call("hideToTray", engine::EncodableMap{{"hint", false}});
}

void syncTrayTexts(TarnwickScreenState& state) {
    const bool english = state.isEnglish();
    if (state.trayTextsEnglish == english)
        return;
    // Recorded before sending and not undone on failure, so the texts go out again only after the
    // language changes.
    state.trayTextsEnglish = english;
    WindowControl::call(
        "setTrayTexts",
        engine::EncodableMap{
            {"open", utf8(state.t(QStringLiteral("فتح المفكرة"), QStringLiteral("Open the notebook")))},
            {"quit", utf8(state.t(QStringLiteral("إغلاق البرنامج نهائياً"), QStringLiteral("Quit completely")))},
            {"tip", "Velmora AI"},
        });
}

void quit() {
    WindowControl::call("quit");
}

} // namespace window_bridge
