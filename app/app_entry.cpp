// The one symbol the host looks up in data/app.so.

#include "core/ui/placeholder_page.h"

#include "engine/engine_context.h"

#include <QWidget>

extern "C" __attribute__((visibility("default"))) QWidget* velmora_app_main(const VelmoraEngineContext* context) {
    if (!context || context->abiVersion != kVelmoraEngineAbi || !context->messenger)
        return nullptr;
    try {
        return new PlaceholderPage();
    } catch (...) {
        return nullptr;
    }
}
