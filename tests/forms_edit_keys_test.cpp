// The text controls' key table, with the toolkit's real key codes and modifier
// states: every habit is one row, and the menu shows the first key of each.
#include <gtest/gtest.h>

#include <FL/Enumerations.H>

#include "forms/controls/edit_menu.h"

namespace {

using forms::CommandForKey;
using forms::EditCommand;

TEST(EditKeys, EachKeyGivesItsCommandWithExactlyItsModifiers) {
    struct Case {
        int key;
        int state;
        EditCommand command;
    };
    for (const Case& c : {
             Case{'c', FL_CTRL, EditCommand::Copy},
             Case{'C', FL_CTRL, EditCommand::Copy},  // with Caps Lock on, the key reads upper case
             Case{'c', FL_CTRL | FL_CAPS_LOCK | FL_NUM_LOCK, EditCommand::Copy},
             Case{FL_Insert, FL_CTRL, EditCommand::Copy},
             Case{'x', FL_CTRL, EditCommand::Cut},
             Case{FL_Delete, FL_SHIFT, EditCommand::Cut},
             Case{'v', FL_CTRL, EditCommand::Paste},
             Case{FL_Insert, FL_SHIFT, EditCommand::Paste},
             Case{'z', FL_CTRL, EditCommand::Undo},
             Case{'a', FL_CTRL, EditCommand::SelectAll},
             Case{FL_BackSpace, FL_CTRL, EditCommand::DeleteWordBefore},
             Case{FL_Delete, FL_CTRL, EditCommand::DeleteWordAfter},
             Case{'u', FL_CTRL, EditCommand::DeleteToLineStart},
             Case{FL_Menu, 0, EditCommand::Menu},
             Case{FL_F + 10, FL_SHIFT, EditCommand::Menu},
             // Not editing commands: the plain keys, other modifiers, other keys.
             Case{FL_BackSpace, 0, EditCommand::Nothing},
             Case{FL_Delete, 0, EditCommand::Nothing},
             Case{'c', 0, EditCommand::Nothing},
             Case{'c', FL_CTRL | FL_ALT, EditCommand::Nothing},
             Case{'a', FL_CTRL | FL_SHIFT, EditCommand::Nothing},
             Case{FL_BackSpace, FL_CTRL | FL_SHIFT, EditCommand::Nothing},
             Case{FL_F + 10, 0, EditCommand::Nothing},
             Case{FL_Left, FL_CTRL, EditCommand::Nothing},
         }) {
        EXPECT_EQ(CommandForKey(c.key, c.state), c.command) << std::hex << c.key << " " << c.state;
    }
}

TEST(EditKeys, NoRowIsHiddenByAnEarlierOneAndTheMenuShowsTheFirstKey) {
    for (int i = 0; i < forms::kEditKeyCount; ++i) {
        const forms::EditKey& row = forms::kEditKeys[i];
        EXPECT_EQ(CommandForKey(row.key, row.modifiers), row.command) << i;
    }
    EXPECT_EQ(forms::ShortcutFor(EditCommand::Copy), FL_CTRL | 'c');
    EXPECT_EQ(forms::ShortcutFor(EditCommand::Cut), FL_CTRL | 'x');
    EXPECT_EQ(forms::ShortcutFor(EditCommand::SelectAll), FL_CTRL | 'a');
    EXPECT_EQ(forms::ShortcutFor(EditCommand::Delete), 0);
}

}  // namespace
