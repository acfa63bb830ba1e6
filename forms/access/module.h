// What the accessibility module offers the class library once it is loaded. The
// module links ATK, GLib and the AT-SPI bridge; the program itself links none of
// them, so that without a bus they cost neither time nor memory. The controls'
// changes reach the module through the control listener it sets at start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/rules/alert_place.h"
#include "forms/controls/form.h"
#include "forms/rules/menu_entry.h"

namespace forms::access {

struct TModule {
    /// Joins the bus with the program's title and main form, once the bus has
    /// answered (it never waits for it); false when it cannot.
    bool (*start)(const std::string& title, TForm* mainForm);
    void (*waitForEvents)();
    void (*waitForInput)(int descriptor, int milliseconds);
    void (*alertShown)(const std::string& caption, const std::string& text, const TAlertPlace& place,
                       std::function<void()> close);
    void (*alertClosed)();
    void (*menuShown)(const std::vector<TMenuEntry>& entries, std::function<void(int)> pick);
    void (*menuItemDrawn)(int index, const TRect& bounds, const TRect& window, bool highlighted);
    void (*menuClosed)();
    void (*noteShown)(const std::string& text, const TRect& place);
    void (*noteClosed)();
};

}  // namespace forms::access

/// The module's one entry point, looked up by name.
extern "C" const forms::access::TModule* vantorel_access_module();
