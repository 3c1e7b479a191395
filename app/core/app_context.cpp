/*
 * Holds the app's one shared AppContext, made at first use.
 */
#include "core/app_context.h"

AppContext& AppContext::instance() {
    static AppContext context;
    return context;
}
