// Internal to the class library: how its top-level windows meet the window
// manager. Names the toolkit's window type only by declaration.
#pragma once

class Fl_Window;

namespace forms::native {

/// Shows a window. A dialog's window type and frame (move and close, no
/// minimise or maximise) reach the window manager before it handles the map.
void ShowWindow(Fl_Window& window, bool dialog);
/// Gives the window the display's keyboard focus, as a window manager does for
/// the window below one that closed; without a window manager nobody else does.
void FocusWindow(Fl_Window& window);
/// The window's place on screen, its client area's origin in root coordinates,
/// asked of the server; x and y stay as given while the window is not shown.
void ScreenOrigin(Fl_Window& window, int& x, int& y);

}  // namespace forms::native
