#pragma once

#include "engine/encodable_value.h"

#include <string>

// A request to the host over the window channel "notebook/window", not waited for. Without a host (tests, a dev
// runner) it does nothing; a failed call is the host's business and is ignored here.
void callHostWindow(const std::string& method, engine::EncodableValue arguments = {});
