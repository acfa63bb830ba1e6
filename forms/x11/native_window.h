// Internal to the class library: how its top-level windows meet the window
// manager. Names the toolkit's window type only by declaration.
#pragma once

#include "forms/rules/graphics.h"

class Fl_Window;

namespace forms::native {

/// The room a top-level window's client area may take near a point: the work
/// area there (_NET_WORKAREA, else the screen) less the window manager's frame
/// and the toolkit's own margins. The frame is asked of the manager only when
/// the window, at width x height, might not fit otherwise (a round trip).
TRect RoomForWindow(int x, int y, int width, int height);
/// Moves a window that is not shown yet so that it and its frame lie in the
/// work area, staying as near its place as it can.
void PlaceInWorkArea(Fl_Window& window);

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
