// Internal to the class library: the edit menu that the text controls open with a
// right-click or the menu key, and the keys that open it.
#pragma once

namespace forms {

enum class EditCommand { Nothing, Undo, Cut, Copy, Paste, Delete, SelectAll };

/// What the control can do now; an item that would do nothing is greyed out.
struct EditMenuState {
    bool canUndo = false;
    bool hasSelection = false;
    bool hasText = false;
};

/// Opens the menu at a window position and waits for the user's choice.
EditCommand PopUpEditMenu(const EditMenuState& state, int x, int y);

/// The menu key, or Shift+F10 (the toolkit's key code and modifier state).
bool IsMenuKey(int key, int state);

}  // namespace forms
