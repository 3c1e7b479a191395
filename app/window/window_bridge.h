#pragma once

class TarnwickScreenState;

// What the notebook screen asks of the host window through WindowControl.
namespace window_bridge {

// At the screen's start: the handler for the host's calls, and the start-with-the-system choice sent
// again ("setAutoStart"), so the entry always points at the program that ran last.
void screenStarted(TarnwickScreenState& state);

// The × button: hide to the tray. The balloon hint is asked for only until it has been shown once
// (trayHintShown, saved with the settings, also when no host answers).
void closeToTray(TarnwickScreenState& state);

// The welcome screen's × button: hide to the tray, never with the balloon hint (nothing is saved).
void hideToTrayQuietly();

// Before each redraw: when the language differs from the one the tray texts were last sent in, send
// them ("setTrayTexts") in the current language. Once at the first draw and once per language switch.
void syncTrayTexts(TarnwickScreenState& state);

// The side menu's "Quit completely".
void quit();

} // namespace window_bridge
