#pragma once

// Joins the window bridge to the notebook frame: the header's window buttons, its drag and double
// click, the side menu's "Quit completely" and the tray texts before each redraw.
void installWindowFrameHook();
