// Internal to the class library: what the accessibility module offers once it is
// loaded. The module links ATK, GLib and the AT-SPI bridge; the program itself
// links none of them, so that without a bus they cost neither time nor memory.
#pragma once

#include <functional>
#include <string>

#include "forms/application.h"
#include "forms/controls.h"

namespace forms::access {

struct TModule {
    bool (*start)(TApplication& application);  ///< joins the bus; false when it cannot
    void (*waitForEvents)();
    void (*focusChanged)(TControl& control);
    void (*selectionChanged)(TListBox& list);
    void (*fieldChanged)(TMaskEdit& field);
    void (*memoChanged)(TMemo& memo, int position, int inserted, const std::string& deleted);
    void (*alertShown)(const std::string& caption, const std::string& text, std::function<void()> close);
    void (*alertClosed)();
};

}  // namespace forms::access

/// The module's one entry point, looked up by name.
extern "C" const forms::access::TModule* vantorel_access_module();
