// Internal to the class library: every X atom the program and its toolkit use,
// interned at start in one round trip.
#pragma once

#include <X11/Xlib.h>

namespace forms::native {

/// Interns, in one request, every atom name the toolkit, Xlib and the program
/// ask for. Xlib keeps what it learns, so each later XInternAtom of one of these
/// names is answered without asking the server.
void InternEveryAtom(Display* display);

}  // namespace forms::native
