// The one key table of the class library: which key, with which modifiers, gives
// which named command in each kind of control, and the shortcut text a menu
// shows for a command. Knows nothing of the toolkit: the widgets translate the
// toolkit's key event into a TKeyStroke in one place (controls/key_event.h).
#pragma once

#include <cstdint>
#include <string>

namespace forms {

/// A key: a character key by its character (a letter in lower case, whatever
/// Shift or Caps Lock make of it), the others by name, numbered past the last
/// character so that the two never meet.
enum class TKey : std::uint32_t {
    NoKey = 0,
    Other = 0x110000,  ///< a key the table has no row for
    BackSpace,
    Tab,
    Enter,  ///< either Enter: the main one and the keypad's do the same everywhere here
    Escape,
    Insert,
    Delete,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Menu,
    F1,  ///< F1 to F12 follow in order
};

/// The key that types c (a letter in lower case).
constexpr TKey CharacterKey(char32_t c) {
    return static_cast<TKey>(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c);
}
/// F1 to F12.
constexpr TKey FunctionKey(int n) { return static_cast<TKey>(static_cast<std::uint32_t>(TKey::F1) + n - 1); }

/// The modifiers held with a key; the lock keys do not count.
using TModifiers = unsigned;
constexpr TModifiers kNoModifier = 0;
constexpr TModifiers kShift = 1u << 0;
constexpr TModifiers kCtrl = 1u << 1;
constexpr TModifiers kAlt = 1u << 2;
constexpr TModifiers kMeta = 1u << 3;
constexpr TModifiers kAnyModifier = kShift | kCtrl | kAlt | kMeta;

struct TKeyStroke {
    TKey key = TKey::NoKey;
    TModifiers modifiers = kNoModifier;
};

/// What a key (or the edit menu) asks of a control. The moves (MoveCharBefore
/// to MoveViewBottom, in that order) take the caret; with Shift held where the
/// table says so, they extend the selection instead.
enum class EditCommand {
    Nothing,
    Undo,
    Cut,
    Copy,
    Paste,
    Delete,  ///< the menu's Delete: the selection
    SelectAll,
    DeleteWordBefore,   ///< Ctrl+Backspace: the word (in a field, the run of digits) before the caret
    DeleteWordAfter,    ///< Ctrl+Delete: the word or run after the caret
    DeleteToLineStart,  ///< Ctrl+U: from the start of the line to the caret
    Menu,               ///< opens the edit menu
    DeleteCharBefore,   ///< Backspace: the selection, or the character before the caret
    DeleteCharAfter,    ///< Delete: the selection, or the character after the caret
    Restore,            ///< Escape in a field: back to what it held when it got the focus
    MoveCharBefore,
    MoveCharAfter,
    MoveWordBefore,  ///< to the start of the word (a field's run of digits) before the caret, or the one it is in
    MoveWordAfter,   ///< to the end of the word or run the caret is in, or of the next one
    MoveLineStart,
    MoveLineEnd,
    MoveLineUp,  ///< in a list, to the item above
    MoveLineDown,
    MovePageUp,
    MovePageDown,
    MoveToStart,  ///< the text's start; a list's first item
    MoveToEnd,
    ScrollLineUp,  ///< the view one line up, the caret where it is
    ScrollLineDown,
    MoveViewTop,  ///< to the first line in view
    MoveViewBottom,
    Press,          ///< a button, from the keyboard
    Close,          ///< the error box, as its button would
    LeaveToForm,    ///< not the control's: the form's (Tab moves the focus on, Enter presses the default button)
    FocusNext,      ///< the form's focus, to the next control in the tab order
    FocusPrevious,  ///< and back
};

/// The kinds of control with keys of their own. Editing is the edit commands
/// both text controls share (those the edit menu shows); each text control's
/// keys are these and its own.
/// The form's own keys are those no control took.
enum class TKeyMap { Editing, Field, Memo, List, Button, ErrorBox, Form };

/// One row: the key with exactly these modifiers, or with any of the free ones
/// held as well, gives the command in the controls of maps (a set of TKeyMap
/// bits, see KeyMapBit). A Shift left free on a move extends the selection.
struct TKeyBinding {
    TKey key;
    TModifiers modifiers;
    TModifiers free;
    unsigned maps;
    EditCommand command;
};

constexpr unsigned KeyMapBit(TKeyMap map) { return 1u << static_cast<unsigned>(map); }

/// Every row, in the order they are tried: the first that matches gives the
/// command, and the first of a command's rows is the shortcut a menu shows.
extern const TKeyBinding kKeyTable[];
extern const int kKeyTableSize;

/// What a key stroke gives in a control: its command (Nothing for a key with
/// none), and whether it is a move with Shift held where its row leaves Shift
/// free: a text control extends its selection; a list, whose selection is one
/// item, moves it all the same.
struct TKeyMatch {
    EditCommand command = EditCommand::Nothing;
    bool extend = false;
};
TKeyMatch MatchKey(TKeyMap map, const TKeyStroke& stroke);

/// The shortcut a menu shows beside a command, as the desktop writes it
/// ("Ctrl+C", "Shift+F10"); empty for a command without a key in the map.
std::string ShortcutLabel(EditCommand command, TKeyMap map = TKeyMap::Editing);
/// The same shortcut in GTK's accelerator form ("<Control>c"), as screen readers
/// read a menu item's; empty for a command without one, or whose key is not a
/// character.
std::string ShortcutAccelerator(EditCommand command, TKeyMap map = TKeyMap::Editing);

}  // namespace forms
