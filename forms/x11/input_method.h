// Internal to the class library: the X input method (dead keys, the Compose key,
// the server XMODIFIERS names), opened when a text control first needs it, after
// the first frame, and never waited on without a time limit; what it composes is
// shown at the caret of the text control that has the keyboard.
#pragma once

#include <string>

namespace forms {
class TControl;
class TTextControl;
}  // namespace forms

namespace forms::native {

/// Before the toolkit opens the display: it is to open no input method itself.
/// program names the program in the one line said when a server is passed over.
void HoldBackToolkitInputMethod(const std::string& program);
/// Once the toolkit has opened the display.
void TakeOverInputMethod();
/// A text control has the keyboard: the input method is opened now, or once the
/// first frame is on the screen, and places what it composes at that control's caret.
void WantInputMethod(const TTextControl& control);
/// A control is going away: its caret is no longer followed.
void ForgetInputControl(const TControl& control);
/// The first frame is on the screen: what was wanted before is opened now.
void FirstFrameDrawn();

}  // namespace forms::native
