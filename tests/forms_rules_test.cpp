// The toolkit-free rules of the class library: the masked edit as key sequences,
// the memo's text, the error box's text, and which
// bus addresses are joined.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/rules/bus_address.h"
#include "forms/rules/mask_rules.h"
#include "forms/rules/memo_rules.h"
#include "forms/rules/message_text.h"

namespace {

using forms::TEditMask;

// Nine digit positions; the last part, a space, is the character that fills a position without a
// digit. Expected contents below are therefore nine characters long.
const char* kMask = "999999999;0; ";

// Plays a key script on a field holding "4000000": digits type, '<' Backspace,
// '>' Delete, 'L'/'R' caret left/right, 'H' Home, 'E' past the last position,
// 'e' End (after the last digit), 'S' select all, 'F' focus arrives, 'X' Escape,
// 'x' a refused letter, '[' shift+left, 'U' undo, 'w'/'W' Ctrl+Left/Right, 'c' a
// click at the last position boundary, 'b'/'d' Ctrl+Backspace/Ctrl+Delete, 'u'
// Ctrl+U.
void Play(TEditMask& mask, const std::string& keys) {
    for (char key : keys) {
        switch (key) {
            case '<': mask.Backspace(); break;
            case '>': mask.Delete(); break;
            // The step left stops at 0 here, before the subtraction, since one less than an
            // unsigned 0 would be a huge position.
            case 'L': mask.MoveCaret(mask.Caret() == 0 ? 0 : mask.Caret() - 1); break;
            // No bound is checked on this side: the table's twelve steps right rely on MoveCaret
            // to stop at position 9.
            case 'R': mask.MoveCaret(mask.Caret() + 1); break;
            // The second argument keeps the other end of the selection where it is, so repeated
            // steps widen the selection.
            case '[': mask.MoveCaret(mask.Caret() == 0 ? 0 : mask.Caret() - 1, true); break;
            case 'H': mask.MoveCaret(0); break;
            case 'E': mask.MoveCaret(mask.Size()); break;
            // With "4000000" this goes to 7, just after the last digit, while 'E' above goes to 9,
            // behind the blanks.
            case 'e': mask.MoveCaret(mask.EndPosition()); break;
            case 'U': mask.Undo(); break;
            case 'w': mask.MoveCaret(mask.PreviousRunStart(mask.Caret())); break;
            case 'W': mask.MoveCaret(mask.NextRunEnd(mask.Caret())); break;
            // The click lands on boundary 9 and ClickPosition decides where the caret really goes:
            // to 7 while the field holds "4000000".
            case 'c': mask.MoveCaret(mask.ClickPosition(mask.Size())); break;
            case 'S': mask.SelectAll(); break;
            case 'F': mask.KeepForEscape(); break;
            case 'X': mask.Restore(); break;
            case 'b': mask.DeleteRunBefore(); break;
            case 'd': mask.DeleteRunAfter(); break;
            case 'u': mask.DeleteToStart(); break;
            // Whatever is not a command is typed, so digits and the refused 'x' take the same way
            // through Type.
            default: mask.Type(key); break;
        }
    }
}

// A key script and the state it must leave. The content shows blanks in their positions; the text
// drops those after the last digit but keeps those before it.
struct KeyCase {
    const char* keys;
    const char* content;
    std::size_t caret;
    const char* text;
};

class MaskKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(MaskKeys, LeaveContentCaretAndText) {
    TEditMask mask(kMask);
    mask.SetText("4000000");
    // Sets what Escape returns to for scripts without an 'F' of their own; a later 'F' replaces
    // it.
    mask.KeepForEscape();
    Play(mask, GetParam().keys);
    EXPECT_EQ(mask.Content(), GetParam().content);
    EXPECT_EQ(mask.Caret(), GetParam().caret);
    EXPECT_EQ(mask.Text(), GetParam().text);
    // Whatever the keys did, the content keeps its nine positions: deleting blanks them and typing
    // overwrites them.
    EXPECT_EQ(mask.Content().size(), 9u);
}

// Three rows traced. "RRR[[<" moves to 3, selects back to 1 and blanks positions 1 and 2, giving
// "4  0000" with the caret at 1. "S7xU" replaces the selected digits by 7, has x refused, and undo
// still brings back the digits with the caret at 7. "S>XU" blanks the field, restores it with
// Escape, and undo then takes back the restore, so Escape is an undoable step as well. The row "U"
// shows that SetText leaves nothing to undo.
INSTANTIATE_TEST_SUITE_P(
    Table, MaskKeys,
    testing::Values(KeyCase{"", "4000000  ", 0, "4000000"},
                    // Typing overwrites at the caret and moves on; the field never grows.
                    KeyCase{"2", "2000000  ", 1, "2000000"},
                    KeyCase{"E1", "4000000  ", 9, "4000000"},
                    KeyCase{"RRRRRRR12", "400000012", 9, "400000012"},
                    KeyCase{"RRRRRRR123", "400000012", 9, "400000012"},
                    KeyCase{"x", "4000000  ", 0, "4000000"},
                    // Deleting blanks the position without moving what follows.
                    KeyCase{">", " 000000  ", 0, " 000000"},
                    KeyCase{"R<", " 000000  ", 0, " 000000"},
                    KeyCase{"R>", "4 00000  ", 1, "4 00000"},
                    KeyCase{"<", "4000000  ", 0, "4000000"},
                    KeyCase{"E>", "4000000  ", 9, "4000000"},
                    KeyCase{"S>", "         ", 0, ""},
                    KeyCase{"S7", "7        ", 1, "7"},
                    KeyCase{"RRR[[<", "4  0000  ", 1, "4  0000"},
                    // Escape restores what the field held when it got the focus.
                    KeyCase{"S>X", "4000000  ", 0, "4000000"},
                    KeyCase{"S>F9X", "         ", 1, ""},
                    KeyCase{"HRRRRRRRRRRRR", "4000000  ", 9, "4000000"},
                    // End stops where a typed digit is appended.
                    KeyCase{"e1", "40000001 ", 8, "40000001"},
                    KeyCase{"S>e", "         ", 0, ""},
                    // A click past the digits, on the blanks that do not show, acts like End.
                    KeyCase{"c5", "40000005 ", 8, "40000005"},
                    KeyCase{"R>c5", "4 000005 ", 8, "4 000005"},
                    KeyCase{"S>c5", "5        ", 1, "5"},
                    // Ctrl+Right to the end of the next run of digits, never past End; Ctrl+Left
                    // to the start of the run before.
                    KeyCase{"W", "4000000  ", 7, "4000000"},
                    KeyCase{"WW", "4000000  ", 7, "4000000"},
                    KeyCase{"R>HW", "4 00000  ", 1, "4 00000"},
                    KeyCase{"R>HWW", "4 00000  ", 7, "4 00000"},
                    KeyCase{"R>ew", "4 00000  ", 2, "4 00000"},
                    KeyCase{"R>eww", "4 00000  ", 0, "4 00000"},
                    KeyCase{"Ew", "4000000  ", 0, "4000000"},
                    // One level of undo; undoing again redoes; a refused key leaves the step.
                    KeyCase{"2U", "4000000  ", 0, "4000000"},
                    KeyCase{"2UU", "2000000  ", 1, "2000000"},
                    KeyCase{"S7xU", "4000000  ", 7, "4000000"},
                    KeyCase{"R>R>U", "4 00000  ", 2, "4 00000"},
                    KeyCase{"S>XU", "         ", 0, ""},
                    KeyCase{"U", "4000000  ", 0, "4000000"},
                    // Ctrl+Backspace and Ctrl+Delete blank the run of digits before or
                    // after the caret (a selection instead, when there is one); Ctrl+U
                    // everything before the caret. The positions stay.
                    KeyCase{"eb", "         ", 0, ""},
                    KeyCase{"RRRb", "   0000  ", 0, "   0000"},
                    KeyCase{"RRRd", "400      ", 3, "400"},
                    KeyCase{"Hd", "         ", 0, ""},
                    KeyCase{"ed", "4000000  ", 7, "4000000"},
                    KeyCase{"Hb", "4000000  ", 0, "4000000"},
                    KeyCase{"R>eb", "4        ", 2, "4"},
                    KeyCase{"R>ebb", "         ", 0, ""},
                    KeyCase{"R>Hd", "  00000  ", 0, "  00000"},
                    KeyCase{"RRRu", "   0000  ", 0, "   0000"},
                    KeyCase{"eu", "         ", 0, ""},
                    KeyCase{"RRR[b", "40 0000  ", 2, "40 0000"},
                    KeyCase{"ebU", "4000000  ", 7, "4000000"}));

// What goes to the clipboard differs from what is selected: blanks after the last selected digit
// are dropped, those before a digit stay.
TEST(MaskCopy, CopiesDigitsWithoutTheBlanksAfterThemAndNothingForBlanks) {
    struct Case {
        const char* text;
        std::size_t from, to;
        const char* copied;
    };
    // In "4 00000" the range 1 to 2 covers a single blank and copies nothing, while 1 to 4 copies
    // " 00", because digits follow the blank. From "4000000" the range 5 to 9 gives the last two
    // digits without the two blanks behind them.
    for (const Case& c : {Case{"4000000", 0, 9, "4000000"}, Case{"4000000", 5, 9, "00"}, Case{"4000000", 7, 9, ""},
                          Case{"4 00000", 0, 9, "4 00000"}, Case{"4 00000", 1, 2, ""}, Case{"4 00000", 1, 4, " 00"},
                          Case{" 5", 0, 9, " 5"}, Case{"", 0, 9, ""}}) {
        TEditMask mask(kMask);
        mask.SetText(c.text);
        // The first move drops any selection and fixes its start; the second, with true, extends
        // it to the end of the range.
        mask.MoveCaret(c.from);
        mask.MoveCaret(c.to, true);
        EXPECT_EQ(mask.CopiedText(), c.copied) << c.text << " " << c.from << ".." << c.to;
    }
    // With an underscore as the blank, the gap must still be copied as a space, not as the mask's
    // own character.
    TEditMask underscores("999;1;_");
    underscores.SetText("1 2");
    underscores.SelectAll();
    EXPECT_EQ(underscores.CopiedText(), "1 2");
}

TEST(MaskSelection, SelectAllReachesTheLastDigitAndSelectsNothingInABlankField) {
    TEditMask mask(kMask);
    // Nothing has been entered, so the last digit's end is 0 and the selection from 0 to 0 is
    // empty.
    mask.SelectAll();
    EXPECT_FALSE(mask.HasSelection());
    EXPECT_EQ(mask.Caret(), 0u);
    mask.SetText("4 00000");
    // The selection runs over the blank inside the number and ends at 7, leaving out the two
    // unused positions.
    mask.SelectAll();
    EXPECT_EQ(mask.SelectionStart(), 0u);
    EXPECT_EQ(mask.SelectionEnd(), 7u);
}

// What an input method commits at once is typed as its keys would type it, one
// character after another from the caret: a refused one is passed over.
TEST(MaskCommittedText, IsTypedCharacterByCharacter) {
    const struct {
        const char* text;
        bool allTaken;
        const char* content;
    } cases[] = {
        {"12", true, "1200000  "},
        {"\uFF11\uFF12", true, "1200000  "},  // full-width, as ibus commits them
        {"1a2", false, "1200000  "},
        {"\u00E9" "3", false, "3000000  "},
        {"x", false, "4000000  "},
        {"123456789", true, "123456789"},
        {"1234567890", false, "123456789"},  // the tenth finds no position left
    };
    for (const auto& c : cases) {
        TEditMask mask(kMask);
        mask.SetText("4000000");
        mask.MoveCaret(0);
        EXPECT_EQ(mask.TypeText(c.text), c.allTaken) << c.text;
        EXPECT_EQ(mask.Content(), c.content) << c.text;
    }
}

TEST(MaskOtherScripts, DigitsOfOtherScriptsAreTypedAndPastedAsDigits) {
    TEditMask mask(kMask);
    mask.SetText("4000000");
    for (const char* digit : {"\u0663", "\u06F7", "\uFF19", "5"}) EXPECT_TRUE(mask.TypeText(digit)) << digit;
    EXPECT_EQ(mask.Content(), "3795000  ");
    // Not digits: the Arabic decimal separator, a superscript, a letter.
    for (const char* other : {"\u066B", "\u00B2", "a", ""}) EXPECT_FALSE(mask.TypeText(other)) << other;
    EXPECT_EQ(mask.Content(), "3795000  ");
    mask.SelectAll();
    EXPECT_TRUE(mask.Paste("\u06F4\u06F0\u06F0\u06F0\u06F0\u06F0\u06F0\n"));  // from a Persian keyboard
    EXPECT_EQ(mask.Text(), "4000000");
    mask.SelectAll();
    EXPECT_TRUE(mask.Paste("\uFF11\u0668\u06F4"));
    EXPECT_EQ(mask.Text(), "184");
    EXPECT_FALSE(mask.Paste("\u0664\u066B\u0665"));  // 4.5: refused whole
    EXPECT_EQ(mask.Text(), "184");
}

TEST(MaskPaste, TakesDigitsThatFitAndRefusesTheRestWhole) {
    TEditMask mask(kMask);
    mask.SetText("4000000");
    mask.MoveCaret(7);
    // The caret at 7 leaves two of the nine positions, just enough for both digits.
    EXPECT_TRUE(mask.Paste("12"));
    EXPECT_EQ(mask.Content(), "400000012");
    mask.MoveCaret(7);
    // Three digits do not fit into two positions. The paste is refused as a whole instead of being
    // cut short, and the content check below proves that none of these attempts changed the field.
    EXPECT_FALSE(mask.Paste("123"));  // would lose a digit
    EXPECT_FALSE(mask.Paste("1a"));
    EXPECT_FALSE(mask.Paste("1 1"));
    EXPECT_FALSE(mask.Paste(""));
    EXPECT_EQ(mask.Content(), "400000012");
    mask.SelectAll();
    EXPECT_TRUE(mask.Paste("999999999"));
    EXPECT_EQ(mask.Text(), "999999999");
    mask.SelectAll();
    // Without that blanking, the seven old digits after the 12 would remain.
    EXPECT_TRUE(mask.Paste("12"));  // the selection is blanked first
    EXPECT_EQ(mask.Content(), "12       ");
}

TEST(MaskPaste, DropsWhiteSpaceAroundTheTextButNotInside) {
    struct Case {
        const char* pasted;
        bool taken;
        const char* content;
    };
    // White space is trimmed before the digits are counted, so "20000000\n" fits, while
    // "1234567890\n" still has ten digits for nine positions. Text that is white space throughout
    // leaves nothing to paste and is refused, and the selected digits survive.
    for (const Case& c : {Case{"20000000\n", true, "20000000 "}, Case{" 8000000", true, "8000000  "},
                          Case{"\t12 \r\n", true, "12       "}, Case{"1 2", false, "4000000  "},
                          Case{" \n ", false, "4000000  "}, Case{"1234567890\n", false, "4000000  "}}) {
        TEditMask mask(kMask);
        mask.SetText("4000000");
        mask.SelectAll();
        EXPECT_EQ(mask.Paste(c.pasted), c.taken) << c.pasted;
        EXPECT_EQ(mask.Content(), c.content) << c.pasted;
        // Undo becomes available exactly when the paste was taken; a refused one must not leave a
        // step that would undo nothing.
        EXPECT_EQ(mask.CanUndo(), c.taken) << c.pasted;
    }
}

// The field holds "40 00" and four unused positions, thus the runs 0 to 2, 2 to 3, 3 to 5 and 5 to
// 9.
TEST(MaskSelection, DoubleClickSelectsTheRunOfDigitsOrBlanks) {
    TEditMask mask(kMask);
    mask.SetText("40 00");
    mask.SelectRunAt(1);
    EXPECT_EQ(mask.SelectedText(), "40");
    mask.SelectRunAt(3);
    EXPECT_EQ(mask.SelectedText(), "00");
    mask.SelectRunAt(8);
    // SelectedText returns the blanks as they stand, unlike CopiedText, which would drop them. The
    // caret ends behind the run, at 9.
    EXPECT_EQ(mask.SelectedText(), "    ");
    EXPECT_EQ(mask.Caret(), 9u);
}

// The masks fail for a literal character, a missing blank character, and a blank that is itself a
// digit. The texts fail for ten digits in nine positions and for a letter.
TEST(MaskSetup, RefusesWhatItCannotHold) {
    EXPECT_THROW(TEditMask("999-99;0; "), std::invalid_argument);
    EXPECT_THROW(TEditMask("999;0"), std::invalid_argument);
    EXPECT_THROW(TEditMask("999;0;5"), std::invalid_argument);
    TEditMask mask(kMask);
    EXPECT_THROW(mask.SetText("1234567890"), std::invalid_argument);
    EXPECT_THROW(mask.SetText("12a"), std::invalid_argument);
    TEditMask underscores("999;1;_");
    // A space in the text means an empty position: it is held as the mask's underscore and comes
    // back from Text() as a space.
    underscores.SetText("1 2");
    EXPECT_EQ(underscores.Content(), "1_2");
    EXPECT_EQ(underscores.Text(), "1 2");
}

struct BoxText {
    const char* message;
    const char* shown;
};

class ErrorBoxText : public testing::TestWithParam<BoxText> {};

TEST_P(ErrorBoxText, AppendsAFullStopAfterLettersAndDigits) {
    EXPECT_EQ(forms::ErrorBoxText(GetParam().message), GetParam().shown);
}

// The last character decides. Closing punctuation, a quote or a percent sign stays as it is, and
// an empty message stays empty, but a final slash gets the full stop too. The accented letter at
// the end is two bytes in UTF-8 and must still count as a letter.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBoxText,
    testing::Values(BoxText{"'4 00000' is not a valid integer value", "'4 00000' is not a valid integer value."},
                    BoxText{"'' is not a valid integer value", "'' is not a valid integer value."},
                    BoxText{"Done.", "Done."}, BoxText{"Stop!", "Stop!"}, BoxText{"(see above)", "(see above)"},
                    BoxText{"ends in 7", "ends in 7."}, BoxText{"quote'", "quote'"}, BoxText{"", ""},
                    BoxText{"100%", "100%"}, BoxText{"path/", "path/."}, BoxText{"caf\xC3\xA9", "caf\xC3\xA9."}));

TEST(MessageBoxClipboard, FramesCaptionTextAndButton) {
    // A dashed rule stands before the caption and after each part, and the last rule ends with a
    // line break as well.
    EXPECT_EQ(forms::MessageBoxClipboardText("Vantorel", "'' is not a valid integer value.", "OK"),
              "---------------------------\nVantorel\n---------------------------\n"
              "'' is not a valid integer value.\n---------------------------\nOK\n"
              "---------------------------\n");
}

TEST(MemoRules, TakesWellFormedTextWithoutNulWithinTheLimit) {
    struct Case {
        // A std::string rather than a C string, since one case contains a NUL that would otherwise
        // end the text early.
        std::string text;
        std::size_t size, replaced, limit;
        bool taken;
    };
    // The size afterwards is size - replaced + added, in bytes: 5 - 2 + 4 = 7 fits the limit 7,
    // and replacing one byte less gives 8 and fails. U+066B takes two bytes, and its first byte
    // alone is malformed. Replacing more than there is, 2 of 1, is refused.
    for (const Case& c : {Case{"abc", 0, 0, 3, true}, Case{"abcd", 0, 0, 3, false}, Case{"abcd", 5, 2, 7, true},
                          Case{"abcd", 5, 1, 7, false}, Case{"\u066B", 0, 0, 2, true}, Case{"\xD9", 0, 0, 9, false},
                          Case{std::string("a\0", 2), 0, 0, 9, false}, Case{"", 9, 9, 0, true},
                          Case{"a", 1, 2, 9, false}}) {
        EXPECT_EQ(forms::MemoTakes(c.text, c.size, c.replaced, c.limit), c.taken)
            << c.text.size() << " " << c.size << " " << c.replaced << " " << c.limit;
    }
}

// Only addresses of a bus that runs are joined: none that would start one
// (autolaunch:, unixexec:, launchd:) or that a server listens on.
TEST(BusAddresses, KeepThoseOfARunningBusInTheirOrder) {
    // Addresses are separated by semicolons and judged one by one: the refused ones drop out, the
    // others keep their text and order, and a trailing semicolon leaves no empty entry. A unix
    // address counts by its keys, wherever they stand: path after guid is accepted, tmpdir or
    // runtime is not.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"unix:path=/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
        {"unix:abstract=/tmp/dbus-x,guid=12", "unix:abstract=/tmp/dbus-x,guid=12"},
        {"unix:guid=12,path=/tmp/bus", "unix:guid=12,path=/tmp/bus"},
        {"tcp:host=localhost,port=4000", "tcp:host=localhost,port=4000"},
        {"autolaunch:", ""},
        {"autolaunch:scope=*user", ""},
        {"unixexec:path=/usr/bin/dbus-daemon", ""},
        {"launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", ""},
        {"unix:tmpdir=/tmp", ""},
        {"unix:runtime=yes", ""},
        {"disabled:", ""},
        {"", ""},
        {"nonsense", ""},
        {"unix:path=/a;autolaunch:;unix:abstract=b", "unix:path=/a;unix:abstract=b"},
        {"autolaunch:;tcp:host=h,port=1;", "tcp:host=h,port=1"},
    };
    // An empty result means that there is no bus to join.
    for (const auto& [addresses, joinable] : cases) {
        EXPECT_EQ(forms::access::JoinableAddresses(addresses), joinable) << addresses;
    }
}

}  // namespace
