// Internal to the class library: the X input method (dead keys, the Compose key,
// the server XMODIFIERS names), opened when a text control first needs it, after
// the first frame, and never waited on without a time limit; what it composes is
// shown at the caret of the text control that has the keyboard.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace forms::native {

/// Before the toolkit opens the display: it is to open no input method itself.
/// program names the program in the one line said when a server is passed over.
void HoldBackToolkitInputMethod(const std::string& program);
/// Once the toolkit has opened the display.
void TakeOverInputMethod();
/// Where what is composed is shown: the foot of the caret of the control that
/// has the keyboard, in its window; false while it has not.
using TCaretSpot = std::function<bool(int& x, int& y)>;
/// What a server composing on the spot is composing, for the control that has
/// the keyboard to show at its caret: UTF-8 text and the caret's byte offset in
/// it; an empty text once nothing is being composed.
using TShowComposing = std::function<void(const std::string& text, std::size_t caret)>;
/// A text control (control, which only names it) has the keyboard: the input
/// method is opened now, or once the first frame is on the screen, and places
/// what it composes at spot, or has show show it there. What another control
/// was composing is given up.
void WantInputMethod(const void* control, TCaretSpot spot, TShowComposing show);
/// A text control lost the keyboard: what was being composed there is given up.
void LeaveInputControl(const void* control);
/// A control is going away: its caret is no longer followed, and what was being
/// composed there is given up.
void ForgetInputControl(const void* control);
/// Whether an X error (its resource window, its code) is one against the
/// windows of an input-method server that has gone or was passed over: what Xlib
/// still sends them fails, and that is no news beyond the line said of it.
bool ErrorOfGoneServer(unsigned long window, int errorCode);
/// The first frame is on the screen: what was wanted before is opened now.
void FirstFrameDrawn();

}  // namespace forms::native
