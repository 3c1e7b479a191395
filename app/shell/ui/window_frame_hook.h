#pragma once

// Joins the window bridge to the notebook frame: the header's window buttons, its drag and double
// click, the side menu's "Quit completely" and the tray texts before each redraw.
void installWindowFrameHook();

namespace account::ui {
class VelmoraWelcomeScreen;
}

// Joins the welcome screen's title strip to the window: its three buttons, drag and double click, and the
// maximise button following the window's state. Close hides to the tray without the balloon hint.
void joinWelcomeToWindow(account::ui::VelmoraWelcomeScreen& welcome);
