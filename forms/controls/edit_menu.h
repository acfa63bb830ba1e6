// Internal to the class library: the text controls' edit menu. Its commands and
// the shortcuts it shows come from the key table (rules/key_table.h).
#pragma once

#include "forms/rules/key_table.h"

namespace forms {

class TTextControl;

/// What the control can do now; an item that would do nothing is greyed out.
struct EditMenuState {
    bool canUndo = false;
    bool canCopy = false;  ///< a selection holding something to copy, cut or delete
    bool hasText = false;  ///< something to select
};

/// The menu's state for a text control whose undo is as given: Cut, Copy and
/// Delete want something to copy, Select All something to select.
EditMenuState MenuStateOf(const TTextControl& control, bool canUndo);

/// Puts what copying the control's selection gives on the clipboard; with
/// nothing to copy the clipboard stays as it was.
void CopyToClipboard(const TTextControl& control);

/// Opens the menu at a window position, whole on the screen that holds that
/// position, and waits for the user's choice.
EditCommand PopUpEditMenu(const EditMenuState& state, int x, int y);

}  // namespace forms
