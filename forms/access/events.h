// Internal to the accessibility module: the toolkit's events as the bus needs
// them. Every key the program receives goes first to ATK's key listeners (the
// AT-SPI bridge's among them, which asks the screen reader), and a key that one
// of them takes reaches no window.
#pragma once

#include <atk/atk.h>

namespace forms::access::events {

/// ATK's key listeners (AtkUtilClass's add_key_event_listener and remove_key_event_listener).
guint AddKeyListener(AtkKeySnoopFunc listener, gpointer data);
void RemoveKeyListener(guint id);

/// Puts the key listeners before the toolkit's handling of every event.
void Intercept();
/// Whether the X server gives the keyboard to the window of the toolkit's
/// focused widget: the toolkit moves its focus at once, the server a little later.
bool FocusedWindowHasKeyboard();

}  // namespace forms::access::events
