#pragma once

// What the host hands the app library when it starts it. Plain C layout so the two
// deliverables agree on it without sharing anything else.

namespace engine {
class BinaryMessenger;
}
class QWidget;

extern "C" {

inline constexpr int kVelmoraEngineAbi = 1;

struct VelmoraEngineContext {
    int abiVersion;                     // kVelmoraEngineAbi
    engine::BinaryMessenger* messenger; // the app's end of the channel; outlives the root widget
    const char* assetsDir;              // UTF-8 path of data/assets
    int argc;                           // the command-line arguments after the program's path,
    const char* const* argv;            // as UTF-8 texts
};

// Builds the app's root widget; the caller takes ownership. Null when the app cannot start.
using VelmoraAppMainFn = QWidget* (*)(const VelmoraEngineContext*);
inline constexpr const char* kVelmoraAppMainSymbol = "velmora_app_main";

// Optional, called once before the main entry and before the application object exists, on any thread: starts the
// app's work that needs neither (reading the document), so it overlaps the start of Qt. Returns at once.
using VelmoraAppPrepareFn = void (*)(int abiVersion);
inline constexpr const char* kVelmoraAppPrepareSymbol = "velmora_app_prepare";
}
