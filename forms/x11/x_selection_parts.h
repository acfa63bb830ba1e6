// Internal to the selections (x_selection_receive.cpp, x_selection_serve.cpp):
// what receiving and serving need of each other.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace forms::native::selection {

/// The text of the clipboard (or the primary selection) that we own, from the
/// toolkit's buffer.
std::string OwnText(bool clipboard);
/// Serves or refuses a request for our selections (an XEvent) that the toolkit
/// would answer wrongly; 1 when done here, 0 to leave it to the toolkit. A
/// system handler, and called by a wait that serves requests meanwhile.
int PutRequestRight(void* event, void*);
/// Takes what an owner still sends to a transfer we abandoned (an XEvent); 1
/// when the event was news of one. A system handler.
int DrainAbandoned(void* event, void*);
/// The server's time now, as the time of a change to a property of our
/// window; CurrentTime when the server does not say within a moment.
Time ServerTime(Display* display);

}  // namespace forms::native::selection
