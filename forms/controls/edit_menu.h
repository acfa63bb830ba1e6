// Internal to the class library: the text controls' editing keys and their edit
// menu. One table maps each key to a command; both text controls look their
// keys up in it, and the menu shows its shortcuts from it.
#pragma once

namespace forms {

class TTextControl;

enum class EditCommand {
    Nothing,
    Undo,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    DeleteWordBefore,  ///< Ctrl+Backspace: the word (in a field, the run of digits) before the caret
    DeleteWordAfter,   ///< Ctrl+Delete: the word or run after the caret
    DeleteToLineStart, ///< Ctrl+U: from the start of the line to the caret
    Menu,              ///< opens the edit menu
};

/// A key (the toolkit's key code) with exactly these modifiers (Shift, Ctrl,
/// Alt, Meta; the lock keys do not count) gives the command.
struct EditKey {
    int key;
    int modifiers;
    EditCommand command;
};

/// Every editing key of the text controls; where a command has more than one,
/// the first is the one the menu shows.
extern const EditKey kEditKeys[];
extern const int kEditKeyCount;

/// The command for a key and the toolkit's modifier state; Nothing for a key
/// that is not in the table. Letters count in either case.
EditCommand CommandForKey(int key, int state);
/// The shortcut the menu shows for a command (the toolkit's key plus modifier
/// code); 0 for a command without a key.
int ShortcutFor(EditCommand command);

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
