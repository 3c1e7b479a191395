#pragma once

#include <QString>

// The user's config folder for this program on Unix: $XDG_CONFIG_HOME/Tarnwick when that is an
// absolute path, else ~/.config/Tarnwick. Not created here.
QString tarnwickConfigFolder();
// The user's autostart folder: $XDG_CONFIG_HOME/autostart (same fallback).
QString autostartFolder();
