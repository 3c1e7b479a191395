#pragma once

// Joins the settings to every notebook screen: the side menu's "Settings & AI" opens the settings dialog, and the
// header carries the assistant chip.
void installSettingsFrameHook();
