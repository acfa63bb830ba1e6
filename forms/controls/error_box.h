// Internal to the class library: the error box that the application object shows
// for an error that left an event handler.
#pragma once

#include <string>

#include "forms/controls/form.h"

namespace forms {

/// Shows the box, centred over owner where it is now (over the screen without
/// one), and waits until the user closes it. The text is drawn verbatim.
void ShowErrorBox(const std::string& caption, const std::string& text, const TForm* owner);

}  // namespace forms
