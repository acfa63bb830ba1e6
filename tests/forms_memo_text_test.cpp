// The memo's text model without a display: what the keys, pastes and a screen
// reader's edits do to the text, the caret and the selection; the one step undo
// takes back; the rules every change is judged by.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "forms/rules/memo_text.h"

namespace {

using forms::TEditResultKind;
using forms::TMemoText;
using forms::TRefusalKind;

// Plays a key script: '<' Backspace, '>' Delete, 'b'/'d' Ctrl+Backspace and
// Ctrl+Delete, 'u' Ctrl+U, 'U' undo, 'S' select all, 'w'/'W' Ctrl+Left and
// Ctrl+Right, '{'/'}' the same with Shift, 'H' Ctrl+Home, 'E' Ctrl+End, 'x' the
// selection deleted (cut); any other character is typed.
void Play(TMemoText& memo, const std::string& keys) {
    for (char key : keys) {
        switch (key) {
            case '<': memo.Backspace(); break;
            case '>': memo.DeleteForward(); break;
            case 'b': memo.DeleteWord(true); break;
            case 'd': memo.DeleteWord(false); break;
            case 'u': memo.DeleteToLineStart(); break;
            case 'U': memo.Undo(); break;
            case 'S': memo.SelectAll(); break;
            case 'w': memo.MoveByWord(false, false); break;
            case 'W': memo.MoveByWord(true, false); break;
            case '{': memo.MoveByWord(false, true); break;
            case '}': memo.MoveByWord(true, true); break;
            case 'H': memo.SetCaret(0); break;
            case 'E': memo.SetCaret(memo.Size()); break;
            case 'x': memo.DeleteSelection(); break;
            default: EXPECT_TRUE(memo.Type(std::string(1, key))) << key;
        }
    }
}

// The text with '|' at the caret and '[' ']' around a selection.
std::string Shown(const TMemoText& memo) {
    std::string text = memo.Text();
    if (!memo.HasSelection()) return text.insert(memo.Caret(), "|");
    text.insert(memo.SelectionEnd(), memo.Caret() == memo.SelectionEnd() ? "|]" : "]");
    return text.insert(memo.SelectionStart(), memo.Caret() == memo.SelectionStart() ? "[|" : "[");
}

struct Script {
    const char* keys;
    const char* shown;
};

TEST(MemoText, KeysEditTheTextAfterTheProgramsLines) {
    for (const Script& s : {
             Script{"12 3", "Baud = 600\n12 3|"},
             Script{"12<<<", "Baud = 600|"},
             Script{"H>>>>>", "|= 600\n"},
             Script{"b", "Baud = |"},
             Script{"bb", "|"},  // "=" is no word: the word before it goes too
             Script{"Hd", "| = 600\n"},
             Script{"12u", "Baud = 600\n|"},
             Script{"Sx", "|"},
             Script{"S7", "7|"},  // typed over the selection
             Script{"w{", "[|Baud = ]600\n"},
             Script{"H}}", "[Baud = 600|]\n"},  // Shift+Ctrl+Right twice: past "=" to the next word's end
             Script{"H}}{", "[Baud = |]600\n"},
         }) {
        TMemoText memo;
        memo.ProgramAppend("Baud = 600\n");
        Play(memo, s.keys);
        EXPECT_EQ(Shown(memo), s.shown) << s.keys;
    }
}

TEST(MemoText, UndoTakesBackWhatWasTypedOrPastedAndNeverTheProgramsLines) {
    for (const Script& s : {
             Script{"U", "Lines\n|"},            // nothing typed: the lines stay
             Script{"123U", "Lines\n|"},         // typing in a run is one step
             Script{"123UU", "Lines\n123|"},     // taken back again: done again
             Script{"12<<<U", "Lines\n12|"},     // deleting in a run is one step
             Script{"S7U", "Lines\n|"},          // what was typed over comes back
             Script{"S7UU", "7|"},
             Script{"HdU", "Lines|\n"},
         }) {
        TMemoText memo;
        memo.ProgramAppend("Lines\n");
        Play(memo, s.keys);
        EXPECT_EQ(Shown(memo), s.shown) << s.keys;
    }
    TMemoText memo;
    EXPECT_TRUE(memo.Type("typed"));
    EXPECT_TRUE(memo.CanUndo());
    memo.ProgramAppend("\nLines\n");  // the program's lines end the step there was
    EXPECT_FALSE(memo.CanUndo());
    EXPECT_FALSE(memo.Undo());
    EXPECT_EQ(memo.Text(), "typed\nLines\n");
    EXPECT_TRUE(memo.Type("x"));
    memo.ProgramSet("");
    EXPECT_FALSE(memo.CanUndo());
}

TEST(MemoText, EveryEditIsJudgedWholeByTheRules) {
    TMemoText memo;
    memo.SetName("Results");
    memo.SetLimit(8);
    memo.ProgramAppend("Baud\n");
    memo.Select(1, 3);
    struct Case {
        std::string text;
        TEditResultKind kind;
        TRefusalKind why;
    };
    for (const Case& c : {Case{"\xFF", TEditResultKind::Refused, TRefusalKind::NotUtf8},
                          Case{std::string("a\0b", 3), TEditResultKind::Refused, TRefusalKind::HasNul},
                          Case{"123456", TEditResultKind::Refused, TRefusalKind::TooLarge}}) {
        for (auto edit : {+[](TMemoText& m, const std::string& t) { return m.Type(t); },
                          +[](TMemoText& m, const std::string& t) { return m.Paste(0, 0, t); },
                          +[](TMemoText& m, const std::string& t) { return m.Replace(0, 1, t); }}) {
            const forms::TEditResult result = edit(memo, c.text);
            EXPECT_EQ(result.kind, c.kind) << c.text;
            EXPECT_EQ(result.refusal.kind, c.why) << c.text;
            EXPECT_EQ(Shown(memo), "B[au|]d\n");  // nothing changed
        }
    }
    const forms::TEditResult full = memo.Type("123456");
    EXPECT_EQ(full.refusal.subject, "Results");
    EXPECT_EQ(full.refusal.count, 8u);
    EXPECT_TRUE(memo.Type("12345"));  // in place of the selection, up to the limit exactly
    EXPECT_EQ(Shown(memo), "B12345|d\n");
    EXPECT_THROW(memo.ProgramAppend("x"), std::length_error);
    // Memory that is short refuses the change whole, naming what did not fit.
    memo.SetRoomCheck([](std::size_t, std::size_t adding) { return adding < 3; });
    memo.SelectAll();
    const forms::TEditResult shortage = memo.Type("abc");
    EXPECT_EQ(shortage.kind, TEditResultKind::NoMemory);
    EXPECT_EQ(shortage.bytes, 3u);
    EXPECT_EQ(memo.Text(), "B12345d\n");
    EXPECT_THROW(memo.ProgramSet("abc"), std::runtime_error);
    EXPECT_TRUE(memo.Type("ab"));
    EXPECT_EQ(memo.Text(), "ab");
}

TEST(MemoText, AScreenReadersEditKeepsTheCaretAndSelectionInPlace) {
    struct Case {
        std::size_t from, to;
        const char* text;
        const char* shown;
    };
    for (const Case& c : {Case{0, 0, "x", "xab[cd|]ef"}, Case{6, 6, "x", "ab[cd|]efx"}, Case{2, 4, "", "ab|ef"},
                          Case{3, 5, "XY", "ab[cX|]Yf"}, Case{0, 3, "", "[d|]ef"}, Case{1, 100, "!", "a|!"}}) {
        TMemoText memo;
        memo.ProgramSet("abcdef");
        memo.Select(2, 4);
        EXPECT_TRUE(memo.Replace(c.from, c.to, c.text));
        EXPECT_EQ(Shown(memo), c.shown) << c.from << ".." << c.to;
    }
}

TEST(MemoText, APasteGoesInAsTypedThereAndARefusedOneMovesNothing) {
    struct Case {
        std::size_t from, to;
        std::string text;
        bool taken;
        const char* shown;
    };
    for (const Case& c : {Case{2, 4, "XY", true, "abXY|ef"},     // the clipboard over the selection
                          Case{5, 5, "XY", true, "abcdeXY|f"},    // dropped beside the selection, which goes
                          Case{3, 3, "XY", true, "abcXY|def"},    // dropped inside it: the selection goes
                          Case{9, 1, "XY", true, "abcdefXY|"},    // clamped to the end
                          Case{2, 4, "", true, "ab|ef"},          // nothing in place of the selection
                          Case{0, 0, "\xFF", false, "ab[cd|]ef"},  // refused: the selection stays
                          Case{2, 4, std::string("a\0b", 3), false, "ab[cd|]ef"}}) {
        TMemoText memo;
        memo.ProgramSet("abcdef");
        memo.Select(2, 4);
        EXPECT_EQ(static_cast<bool>(memo.Paste(c.from, c.to, c.text)), c.taken) << c.text;
        EXPECT_EQ(Shown(memo), c.shown) << c.from << ".." << c.to;
    }
    TMemoText memo;
    memo.ProgramSet("abc");
    EXPECT_TRUE(memo.Paste(1, 2, "XY"));
    EXPECT_TRUE(memo.Undo());  // the pasted text goes, what it replaced comes back
    EXPECT_EQ(memo.Text(), "abc");
}

TEST(MemoText, TellsEachChangeOnceAsItIsMade) {
    TMemoText memo;
    std::vector<std::string> heard;
    memo.SetChangeListener([&](const forms::TTextChange& change) {
        heard.push_back(std::to_string(change.position) + " '" + change.deleted + "' '" + change.inserted + "'");
    });
    memo.ProgramAppend("abc\n");
    memo.Select(1, 2);
    memo.Type("XY");  // the selection goes, then the typed text comes
    memo.Paste(0, 0, "<");
    memo.Type("\u00e9", true);  // overstriking a character of the line
    memo.SetCaret(memo.Size());
    memo.Backspace();
    EXPECT_FALSE(memo.Type("\xC3"));  // refused: nothing told
    EXPECT_EQ(heard, (std::vector<std::string>{"0 '' 'abc\n'", "1 'b' ''", "1 '' 'XY'", "0 '' '<'",
                                               "1 'a' '\u00e9'", "6 '\n' ''"}));
}

}  // namespace
