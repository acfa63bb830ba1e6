// What the accessibility module offers the class library once it is loaded. The
// module links ATK, GLib and the AT-SPI bridge; the program itself links none of
// them, so that without a bus they cost neither time nor memory. The controls'
// changes reach the module through the control listener it sets at start, GLib
// is served through the loop hook it sets, and the popups are told to the
// listener here, which the program sets once the module runs.
#pragma once

#include <string>

#include "forms/controls/form.h"
#include "forms/controls/popup_listener.h"

namespace forms::access {

struct TModule {
    /// Joins the bus with the program's title and main form, once the bus has
    /// answered (it never waits for it); false when it cannot.
    bool (*start)(const std::string& title, TForm* mainForm);
    /// Puts the popups on the bus; each does nothing until the bus is joined.
    TPopupListener* popups;
};

}  // namespace forms::access

/// The module's one entry point, looked up by name.
extern "C" const forms::access::TModule* vantorel_access_module();
