// Internal to the class library: pointer motion kept in order with the button
// and key events read with it, so that a drag reaching a busy program in one
// read still ends where the pointer went.
#pragma once

namespace forms::native {

/// Once the toolkit has opened the display.
void KeepPointerMotionInOrder();

}  // namespace forms::native
