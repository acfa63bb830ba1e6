// Internal to the class library: its forms and controls on the Linux
// accessibility bus (ATK through the AT-SPI bridge), so that screen readers find
// every control by a spoken name. This is the program's side: it loads the module
// (access/) only when the session has a bus; without one it does nothing and
// costs nothing. Declares no toolkit or ATK type.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/rules/alert_place.h"
#include "forms/controls/form.h"
#include "forms/rules/menu_entry.h"

namespace forms::access {

/// Joins the bus when the session has one; never starts a bus of its own.
void Start(const std::string& title, TForm* mainForm);
/// Waits for the next toolkit event; with the module running, GLib's sources
/// (which the bridge needs) are served in every wait of the toolkit, the
/// nested loops of menus and boxes too.
void WaitForEvents();
/// Waits up to milliseconds for input on descriptor (the X connection, say),
/// for waits that leave the toolkit's events queued: the bus is served meanwhile.
void WaitForInput(int descriptor, int milliseconds);

/// The error box: up with its caption and text, where it and its parts are,
/// and how OK closes it; then gone. Each does nothing while the module is not
/// running.
void AlertShown(const std::string& caption, const std::string& text, const TAlertPlace& place,
                std::function<void()> close);
void AlertClosed();

/// A popup menu: up with its items; an item drawn, where (in the menu window,
/// which is at window on screen) and whether as the highlighted one; then gone.
/// pick asks the menu to choose an item as its mnemonic would. Each does
/// nothing while the module is not running.
void MenuShown(const std::vector<TMenuEntry>& entries, std::function<void(int)> pick);
void MenuItemDrawn(int index, const TRect& bounds, const TRect& window, bool highlighted);
void MenuClosed();

/// The note beside a control that refused input: up with its text, where it is
/// on screen; then gone. A screen reader says it once. Each does nothing while
/// the module is not running.
void NoteShown(const std::string& text, const TRect& place);
void NoteClosed();

}  // namespace forms::access
