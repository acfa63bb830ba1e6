// The text controls' edit keys with the toolkit's real key codes and modifier
// states, as the widgets hand them to the key table: every habit is one row,
// and the menu shows the first key of each as the toolkit writes it.
#include <gtest/gtest.h>

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

#include "forms/controls/key_event.h"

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

TEST(EditKeys, TheToolkitsKeysReachTheTableAsTheirKeys) {
    struct Case {
        int key;
        int state;
        forms::TKey expected;
        forms::TModifiers modifiers;
    };
    for (const Case& c : {
             Case{FL_KP_Enter, 0, forms::TKey::Enter, 0},  // the keypad's Enter is Enter
             Case{FL_Enter, FL_SHIFT, forms::TKey::Enter, forms::kShift},
             Case{'C', FL_CTRL | FL_CAPS_LOCK, forms::CharacterKey('c'), forms::kCtrl},
             Case{' ', 0, forms::CharacterKey(' '), 0},
             Case{FL_F + 10, FL_SHIFT, forms::FunctionKey(10), forms::kShift},
             Case{FL_Page_Down, FL_ALT | FL_META | FL_SCROLL_LOCK, forms::TKey::PageDown, forms::kAlt | forms::kMeta},
             Case{FL_Shift_L, FL_SHIFT, forms::TKey::Other, forms::kShift},
             Case{FL_KP + '4', 0, forms::TKey::Other, 0},  // the keypad's digits are no arrows here
         }) {
        const forms::TKeyStroke stroke = forms::StrokeOf(c.key, c.state);
        EXPECT_EQ(stroke.key, c.expected) << std::hex << c.key;
        EXPECT_EQ(stroke.modifiers, c.modifiers) << std::hex << c.key << " " << c.state;
    }
}

TEST(EditKeys, TheMenuShowsTheFirstKeyOfEachCommandAsTheToolkitWritesIt) {
    EXPECT_EQ(forms::ShortcutLabel(EditCommand::Copy), fl_shortcut_label(FL_CTRL | 'c'));
    EXPECT_EQ(forms::ShortcutLabel(EditCommand::Cut), fl_shortcut_label(FL_CTRL | 'x'));
    EXPECT_EQ(forms::ShortcutLabel(EditCommand::SelectAll), fl_shortcut_label(FL_CTRL | 'a'));
    EXPECT_EQ(forms::ShortcutLabel(EditCommand::Undo), fl_shortcut_label(FL_CTRL | 'z'));
    EXPECT_EQ(forms::ShortcutLabel(EditCommand::Paste), fl_shortcut_label(FL_CTRL | 'v'));
    EXPECT_EQ(forms::ShortcutLabel(EditCommand::Delete), "");
}

}  // namespace
