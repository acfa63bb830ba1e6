// An item of a popup menu as the accessibility bus shows it: shared by the class
// library and its accessibility module.
#pragma once

#include <string>

namespace forms::access {

/// An item of a popup menu: its name without the mnemonic's mark, the letter
/// that picks it while the menu is open, its shortcut (GTK's accelerator
/// form, "<Control>x"), whether it can be chosen now, and whether a divider
/// follows it.
struct TMenuEntry {
    std::string name;
    std::string mnemonic;
    std::string shortcut;
    bool enabled = true;
    bool dividerAfter = false;
};

}  // namespace forms::access
