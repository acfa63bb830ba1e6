// The popups that the controls show beside their form (the error box, the edit
// menu, the note of a refused input), told to whoever listens: the
// accessibility bus, once its module runs. No toolkit type appears here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/rules/alert_place.h"
#include "forms/rules/graphics.h"
#include "forms/rules/menu_entry.h"

namespace forms {

/// Hears of every popup as it shows and as it goes.
class TPopupListener {
public:
    /// The error box: up with its caption and text, where it and its parts are,
    /// and how OK closes it; then gone.
    virtual void AlertShown(const std::string& caption, const std::string& text, const access::TAlertPlace& place,
                            std::function<void()> close) = 0;
    virtual void AlertClosed() = 0;
    /// A popup menu: up with its items; an item drawn, where (in the menu
    /// window, which is at window on screen) and whether as the highlighted one;
    /// then gone. pick asks the menu to choose an item as its mnemonic would.
    virtual void MenuShown(const std::vector<access::TMenuEntry>& entries, std::function<void(int)> pick) = 0;
    virtual void MenuItemDrawn(int index, const TRect& bounds, const TRect& window, bool highlighted) = 0;
    virtual void MenuClosed() = 0;
    /// The note beside a control that refused input: up with its text, where it
    /// is on screen; then gone.
    virtual void NoteShown(const std::string& text, const TRect& place) = 0;
    virtual void NoteClosed() = 0;

protected:
    ~TPopupListener() = default;
};

/// The one listener of the popups, or none (the default).
void SetPopupListener(TPopupListener* listener);
/// The listener the popups tell; one that hears nothing while none is set.
TPopupListener& Popups();

}  // namespace forms
