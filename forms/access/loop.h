// Internal to the accessibility module: GLib's main context, which the AT-SPI
// bridge needs, run inside the toolkit's event loop. The one place where the
// module touches the toolkit's loop.
#pragma once

#include <functional>

// Its own namespace: the program exports its symbols to the module, and has an
// access::WaitForEvents of its own.
namespace forms::access::loop {

/// Waits for the next event of either loop and dispatches what is ready.
void WaitForEvents();
/// Runs code from the toolkit's loop, once the current bus call has returned.
void RunSoon(std::function<void()> code);

}  // namespace forms::access::loop
