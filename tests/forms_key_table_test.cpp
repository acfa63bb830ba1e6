// The key table: which command each key gives in each kind of control, the
// habits of each control as one row of cases, and the shortcuts menus show.
#include <gtest/gtest.h>

#include "forms/rules/key_table.h"

namespace {

using forms::CharacterKey;
using forms::EditCommand;
using forms::FunctionKey;
using forms::kAlt;
using forms::kCtrl;
using forms::kMeta;
using forms::kShift;
using forms::MatchKey;
using forms::ShortcutAccelerator;
using forms::ShortcutLabel;
using forms::TKey;
using forms::TKeyMap;
using forms::TModifiers;

// The same stroke can mean different things in different maps, so each case names its map.
// Alt+Left moves by a character in Field, which ignores Alt on its arrows, but is Nothing in Memo.
// Ctrl+Down scrolls in Memo and moves the selection in List.
TEST(KeyTable, EachControlTakesItsKeysWithTheModifiersItAlwaysTookThem) {
    struct Case {
        TKeyMap map;
        TKey key;
        TModifiers modifiers;
        EditCommand command;
        // Whether the move stretches the selection instead of dropping it; in the text controls
        // this is what Shift adds to a move, as in Ctrl+Shift+Right.
        bool extend;
    };
    const TKey c = CharacterKey('c');
    // Leniency about modifiers belongs to single rows, not to a whole map. Field ignores Alt on
    // its arrows, yet Ctrl+Alt+C is Nothing there, because the edit commands want their exact
    // modifiers. Field's BackSpace deletes a character with Shift and a word with Ctrl, but gives
    // Nothing with both. Rows that expect Nothing guard these limits, so a change that loosens a
    // match shows up here.
    for (const Case& k : {
             // The edit commands, the same in both text controls, exactly as written.
             Case{TKeyMap::Field, c, kCtrl, EditCommand::Copy, false},
             Case{TKeyMap::Memo, c, kCtrl, EditCommand::Copy, false},
             Case{TKeyMap::Memo, CharacterKey('C'), kCtrl, EditCommand::Copy, false},
             Case{TKeyMap::Field, TKey::Delete, kShift, EditCommand::Cut, false},
             Case{TKeyMap::Memo, TKey::Insert, kShift, EditCommand::Paste, false},
             Case{TKeyMap::Field, FunctionKey(10), kShift, EditCommand::Menu, false},
             Case{TKeyMap::Memo, TKey::Menu, 0, EditCommand::Menu, false},
             Case{TKeyMap::Field, c, kCtrl | kAlt, EditCommand::Nothing, false},
             Case{TKeyMap::Memo, CharacterKey('a'), kCtrl | kShift, EditCommand::Nothing, false},
             Case{TKeyMap::Editing, TKey::Left, kCtrl, EditCommand::Nothing, false},
             Case{TKeyMap::Editing, TKey::BackSpace, 0, EditCommand::Nothing, false},
             // The field: by characters and runs of digits, Shift selecting, Alt
             // and Meta as if not held; Home and End with any modifiers.
             Case{TKeyMap::Field, TKey::Left, 0, EditCommand::MoveCharBefore, false},
             Case{TKeyMap::Field, TKey::Right, kShift, EditCommand::MoveCharAfter, true},
             Case{TKeyMap::Field, TKey::Left, kAlt, EditCommand::MoveCharBefore, false},
             Case{TKeyMap::Field, TKey::Left, kCtrl, EditCommand::MoveWordBefore, false},
             Case{TKeyMap::Field, TKey::Right, kCtrl | kShift, EditCommand::MoveWordAfter, true},
             Case{TKeyMap::Field, TKey::Right, kCtrl | kAlt, EditCommand::MoveWordAfter, false},
             Case{TKeyMap::Field, TKey::Home, kCtrl | kShift, EditCommand::MoveLineStart, true},
             Case{TKeyMap::Field, TKey::End, kAlt, EditCommand::MoveLineEnd, false},
             Case{TKeyMap::Field, TKey::BackSpace, kShift, EditCommand::DeleteCharBefore, false},
             Case{TKeyMap::Field, TKey::BackSpace, kCtrl, EditCommand::DeleteWordBefore, false},
             Case{TKeyMap::Field, TKey::BackSpace, kCtrl | kShift, EditCommand::Nothing, false},
             Case{TKeyMap::Field, TKey::Delete, kAlt, EditCommand::DeleteCharAfter, false},
             Case{TKeyMap::Field, TKey::Delete, kCtrl | kShift, EditCommand::Nothing, false},
             Case{TKeyMap::Field, TKey::Escape, kCtrl, EditCommand::Restore, false},
             Case{TKeyMap::Field, TKey::Tab, kShift, EditCommand::LeaveToForm, false},
             Case{TKeyMap::Field, TKey::Enter, 0, EditCommand::LeaveToForm, false},
             Case{TKeyMap::Field, TKey::Up, kShift, EditCommand::LeaveToForm, false},
             Case{TKeyMap::Field, TKey::PageDown, 0, EditCommand::Nothing, false},
             // The results area: each move with exactly Ctrl or nothing, Shift
             // selecting; Alt or Meta make them no moves at all.
             Case{TKeyMap::Memo, TKey::Up, 0, EditCommand::MoveLineUp, false},
             Case{TKeyMap::Memo, TKey::PageDown, kShift, EditCommand::MovePageDown, true},
             Case{TKeyMap::Memo, TKey::Home, kCtrl, EditCommand::MoveToStart, false},
             Case{TKeyMap::Memo, TKey::End, kCtrl | kShift, EditCommand::MoveToEnd, true},
             Case{TKeyMap::Memo, TKey::Down, kCtrl, EditCommand::ScrollLineDown, false},
             Case{TKeyMap::Memo, TKey::PageUp, kCtrl, EditCommand::MoveViewTop, false},
             Case{TKeyMap::Memo, TKey::Left, kCtrl | kShift, EditCommand::MoveWordBefore, true},
             Case{TKeyMap::Memo, TKey::Right, 0, EditCommand::MoveCharAfter, false},
             Case{TKeyMap::Memo, TKey::Left, kAlt, EditCommand::Nothing, false},
             Case{TKeyMap::Memo, TKey::Left, kCtrl | kAlt, EditCommand::Nothing, false},
             Case{TKeyMap::Memo, TKey::Home, kMeta, EditCommand::Nothing, false},
             Case{TKeyMap::Memo, TKey::Tab, kShift, EditCommand::LeaveToForm, false},
             Case{TKeyMap::Memo, TKey::Tab, kCtrl, EditCommand::Nothing, false},
             Case{TKeyMap::Memo, TKey::Escape, 0, EditCommand::Nothing, false},
             Case{TKeyMap::Memo, TKey::Enter, 0, EditCommand::Nothing, false},
             // The list: the selection moves whatever is held.
             Case{TKeyMap::List, TKey::Up, 0, EditCommand::MoveLineUp, false},
             Case{TKeyMap::List, TKey::Down, kCtrl, EditCommand::MoveLineDown, false},
             Case{TKeyMap::List, TKey::Home, kAlt, EditCommand::MoveToStart, false},
             Case{TKeyMap::List, TKey::PageDown, 0, EditCommand::MovePageDown, false},
             Case{TKeyMap::List, TKey::Left, 0, EditCommand::Nothing, false},
             Case{TKeyMap::List, c, kCtrl, EditCommand::Nothing, false},
             // A button takes Enter alone; the form, Tab with Shift or alone.
             Case{TKeyMap::Button, TKey::Enter, 0, EditCommand::Press, false},
             Case{TKeyMap::Button, TKey::Enter, kShift, EditCommand::Nothing, false},
             Case{TKeyMap::Form, TKey::Tab, 0, EditCommand::FocusNext, false},
             Case{TKeyMap::Form, TKey::Tab, kShift, EditCommand::FocusPrevious, false},
             Case{TKeyMap::Form, TKey::Tab, kCtrl, EditCommand::Nothing, false},
             Case{TKeyMap::Form, TKey::Down, 0, EditCommand::Nothing, false},
             // The error box: Ctrl+C and Ctrl+Insert with anything else held.
             Case{TKeyMap::ErrorBox, c, kCtrl, EditCommand::Copy, false},
             Case{TKeyMap::ErrorBox, c, kCtrl | kShift, EditCommand::Copy, false},
             Case{TKeyMap::ErrorBox, TKey::Insert, kCtrl | kAlt, EditCommand::Copy, false},
             Case{TKeyMap::ErrorBox, c, 0, EditCommand::Nothing, false},
             Case{TKeyMap::ErrorBox, TKey::Insert, kShift, EditCommand::Nothing, false},
             Case{TKeyMap::ErrorBox, TKey::Enter, kShift, EditCommand::Press, false},
             Case{TKeyMap::ErrorBox, CharacterKey(' '), 0, EditCommand::Press, false},
             Case{TKeyMap::ErrorBox, TKey::Escape, kCtrl, EditCommand::Close, false},
         }) {
        const forms::TKeyMatch match = MatchKey(k.map, {k.key, k.modifiers});
        // On a failure the map is printed in decimal, then the key and the modifiers in hex, since
        // std::hex stays in force for the rest of the message.
        EXPECT_EQ(match.command, k.command) << static_cast<int>(k.map) << " " << std::hex
                                            << static_cast<unsigned>(k.key) << " " << k.modifiers;
        // Where no command is expected, and throughout the list, extend is not compared, so the
        // false in those cases is only a filler and promises nothing about the result.
        if (k.command != EditCommand::Nothing && k.map != TKeyMap::List) {
            EXPECT_EQ(match.extend, k.extend) << static_cast<int>(k.map) << " " << std::hex
                                              << static_cast<unsigned>(k.key) << " " << k.modifiers;
        }
    }
}

// Feeds each row's own key and modifiers back to MatchKey, in each map the row serves. If an
// earlier row takes the same stroke for another command, the later row can have no effect and the
// check fails. Only commands are compared, so two rows that give the same command for one stroke
// still pass.
TEST(KeyTable, NoRowIsHiddenByAnEarlierOne) {
    for (int i = 0; i < forms::kKeyTableSize; ++i) {
        const forms::TKeyBinding& row = forms::kKeyTable[i];
        // The maps are written out by hand: a new TKeyMap value has to be added here too, or its
        // rows go unchecked.
        for (const TKeyMap map : {TKeyMap::Editing, TKeyMap::Field, TKeyMap::Memo, TKeyMap::List, TKeyMap::Button,
                                   TKeyMap::ErrorBox, TKeyMap::Form}) {
            // The maps field is a set of bits, so one row can serve several controls. Maps without
            // their bit are skipped, because there the stroke may rightly mean something else:
            // Ctrl+C copies in Memo and is Nothing in List.
            if ((row.maps & forms::KeyMapBit(map)) == 0) continue;
            // The number printed on a failure is the row's index in kKeyTable.
            EXPECT_EQ(MatchKey(map, {row.key, row.modifiers}).command, row.command) << i;
        }
    }
}

// The order of the rows decides what a menu shows. Copy answers to both Ctrl+C and Ctrl+Insert,
// and the label is the one that comes first, so moving rows can change the menus even when each
// key still works.
TEST(KeyTable, MenusShowTheFirstKeyOfEachCommandAsTheDesktopWritesIt) {
    EXPECT_EQ(ShortcutLabel(EditCommand::Undo), "Ctrl+Z");
    EXPECT_EQ(ShortcutLabel(EditCommand::Cut), "Ctrl+X");  // not Shift+Delete
    EXPECT_EQ(ShortcutLabel(EditCommand::Copy), "Ctrl+C");
    EXPECT_EQ(ShortcutLabel(EditCommand::Paste), "Ctrl+V");
    EXPECT_EQ(ShortcutLabel(EditCommand::SelectAll), "Ctrl+A");
    EXPECT_EQ(ShortcutLabel(EditCommand::DeleteWordBefore), "Ctrl+Backspace");
    // Shift+F10 gives this command as well; the key without modifiers is the one shown, and its
    // label has no prefix.
    EXPECT_EQ(ShortcutLabel(EditCommand::Menu), "Menu");
    // The Delete key alone gives DeleteCharAfter in the field, which is another command, so this
    // one has no key and its label is empty.
    EXPECT_EQ(ShortcutLabel(EditCommand::Delete), "");
    EXPECT_EQ(ShortcutLabel(EditCommand::MoveToEnd), "");  // not an edit command
    // Naming the map makes its own keys count: the same command that has no label above is found
    // here under the results area's keys.
    EXPECT_EQ(ShortcutLabel(EditCommand::MoveToEnd, TKeyMap::Memo), "Ctrl+End");
    // Shift+Page Down gives the same command with extend set, but the label shows the plain key
    // without Shift.
    EXPECT_EQ(ShortcutLabel(EditCommand::MovePageDown, TKeyMap::Memo), "Page Down");
    // The accelerator uses the notation that GTK parses, with the modifier in angle brackets and
    // the letter in lower case, while the label for the same row reads Ctrl+C.
    EXPECT_EQ(ShortcutAccelerator(EditCommand::Copy), "<Control>c");
    EXPECT_EQ(ShortcutAccelerator(EditCommand::Cut), "<Control>x");
    EXPECT_EQ(ShortcutAccelerator(EditCommand::Menu), "");  // a key without a character
    EXPECT_EQ(ShortcutAccelerator(EditCommand::Delete), "");
}

}  // namespace
