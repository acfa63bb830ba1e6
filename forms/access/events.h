// Internal to the accessibility module: the toolkit's events as the bus needs
// them. Every key the program receives goes first to ATK's key listeners (the
// AT-SPI bridge's among them, which asks the screen reader), and a key that one
// of them takes reaches no window; after every event the module may look at what
// the event changed.
#pragma once

#include <atk/atk.h>

#include <functional>

namespace forms::access::events {

/// ATK's key listeners (AtkUtilClass's add_key_event_listener and remove_key_event_listener).
guint AddKeyListener(AtkKeySnoopFunc listener, gpointer data);
void RemoveKeyListener(guint id);

/// Puts the key listeners before the toolkit's handling of every event, and runs
/// afterEvent once the toolkit has handled one.
void Intercept(std::function<void()> afterEvent);

}  // namespace forms::access::events
