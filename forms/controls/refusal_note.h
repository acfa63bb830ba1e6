// Internal to the class library: what a control does when it refuses input.
// Besides the error beep, which many desktops silence, a short note says why,
// beside the control, and a screen reader says it once. Declares no toolkit type.
#pragma once

#include <string>

namespace forms {

class TControl;

/// The error beep, and unless note is empty the note beside the control: up for
/// a few seconds or until the next key or click, whole on the screen wherever
/// the window stands, drawn in the form's face at its scale, never taking the
/// keyboard. The same note again keeps it up, and is not said again.
void RefuseInput(const TControl& control, const std::string& note);

}  // namespace forms
