// Internal to the class library: its forms and controls on the Linux
// accessibility bus (ATK through the AT-SPI bridge), so that screen readers find
// every control by a spoken name. This is the program's side: it loads the module
// (access/) only when the session has a bus; without one it does nothing and
// costs nothing. Declares no toolkit or ATK type.
#pragma once

#include <string>

#include "forms/controls/form.h"

namespace forms::access {

/// Joins the bus when the session has one; never starts a bus of its own. The
/// module then hears of the controls, the popups and every wait of the program.
void Start(const std::string& title, TForm* mainForm);

}  // namespace forms::access
