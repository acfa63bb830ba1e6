// The pieces of a text that a screen reader reads: characters, words, sentences,
// lines as shown and paragraphs, at, before and after an offset; and the word
// moves of the keys, by the same rule.
#include "forms/rules/text_spans.h"

#include "forms/rules/word_rules.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace forms {
namespace {

// The code points of UTF-8 text.
std::vector<gunichar> CodePoints(const std::string& text) {
    std::vector<gunichar> characters;
    for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) characters.push_back(g_utf8_get_char(p));
    return characters;
}

// The kind of each of a text's characters, by the one rule.
std::vector<TCharKind> KindsOf(const std::vector<gunichar>& characters) {
    std::vector<TCharKind> kinds;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        kinds.push_back(CharKindOf(i > 0 ? characters[i - 1] : 0, characters[i],
                                   i + 1 < characters.size() ? characters[i + 1] : 0));
    }
    return kinds;
}

TEST(CharKinds, LettersDigitsAndSeparatorsBetweenDigitsOfAnyScriptAreWords) {
    struct Case {
        const char* text;
        std::vector<TCharKind> kinds;
    };
    using K = TCharKind;
    for (const Case& c : {
             Case{"a1 .", {K::Word, K::Word, K::Space, K::SentenceEnd}},
             Case{"6.9", {K::Word, K::Word, K::Word}},
             Case{"6,9", {K::Word, K::Word, K::Word}},
             Case{"6.", {K::Word, K::SentenceEnd}},
             Case{"\u0666\u066B\u0669", {K::Word, K::Word, K::Word}},  // Arabic-Indic 6٫9
             Case{"%\n=", {K::Other, K::LineBreak, K::Other}},
             Case{"\u00e9\u0301?", {K::Word, K::Word, K::SentenceEnd}},  // a letter with a combining mark
             Case{"\u061F\u2026\u00A0", {K::SentenceEnd, K::SentenceEnd, K::Space}},
             Case{"1'000 '", {K::Word, K::Word, K::Word, K::Word, K::Word, K::Space, K::Other}},
             Case{"\u00B5s\u00D7\u00B2\u066A\u3002", {K::Word, K::Word, K::Other, K::Word, K::Other, K::SentenceEnd}},
             Case{"\u0416\u4E2D\t\u3000", {K::Word, K::Word, K::Space, K::Space}},  // Cyrillic, CJK, tab, ideographic space
         }) {
        const std::vector<gunichar> characters = CodePoints(c.text);
        ASSERT_EQ(characters.size(), c.kinds.size()) << c.text;
        const std::vector<TCharKind> kinds = KindsOf(characters);
        for (std::size_t i = 0; i < characters.size(); ++i) EXPECT_EQ(kinds[i], c.kinds[i]) << c.text << " " << i;
    }
}

// Ctrl+Right stops at each word's end and Ctrl+Left at each word's start, over
// symbols and blanks alike, as in GTK and Qt; the text's ends stop both.
TEST(WordRules, CtrlRightStopsAtWordEndsAndCtrlLeftAtWordStarts) {
    struct Case {
        const char* text;
        std::vector<std::size_t> rights;  // from 0, Ctrl+Right again and again, to the end
        std::vector<std::size_t> lefts;   // from the end, Ctrl+Left again and again, to 0
    };
    for (const Case& c : {
             Case{"Required  Baud = 600\nGenerated", {8, 14, 20, 30}, {21, 17, 10, 0}},
             Case{"Error = 0.1603 %\n", {5, 14, 17}, {8, 0}},
             Case{"  == %", {6}, {0}},
             Case{"4000000  ", {7, 9}, {0}},
             Case{"", {}, {}},
         }) {
        const std::vector<TCharKind> kinds = KindsOf(CodePoints(c.text));
        const TInWord inWord = [&](std::size_t i) { return kinds[i] == TCharKind::Word; };
        std::vector<std::size_t> rights, lefts;
        for (std::size_t at = 0; at < kinds.size();) rights.push_back(at = NextWordEnd(at, kinds.size(), inWord));
        for (std::size_t at = kinds.size(); at > 0;) lefts.push_back(at = PreviousWordStart(at, inWord));
        EXPECT_EQ(rights, c.rights) << c.text;
        EXPECT_EQ(lefts, c.lefts) << c.text;
        EXPECT_EQ(NextWordEnd(kinds.size() + 3, kinds.size(), inWord), kinds.size()) << c.text;  // clamped
    }
}

// The kinds the accessibility module gives each character, and the line
// starts after each line break and at each wrap.
TTextSpans SpansOf(const std::string& text, std::vector<int> wraps = {}) {
    const std::vector<gunichar> characters = CodePoints(text);
    std::vector<TCharKind> kinds = KindsOf(characters);
    std::vector<int> lineStarts = wraps;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i] == '\n') lineStarts.push_back(static_cast<int>(i) + 1);
    }
    std::sort(lineStarts.begin(), lineStarts.end());
    return TTextSpans(kinds, lineStarts);
}

enum class Where { At, Before, After };

struct Case {
    const char* text;
    std::vector<int> wraps;
    int offset;
    TBoundary boundary;
    Where where;
    const char* piece;
};

const char* const kResults = "Required  Baud = 600\nGenerated Baud = 600.9615\nError = 0.1603 %\n\nBRGH = 103\n";

TEST(TextSpans, PiecesAtBeforeAndAfterAnOffset) {
    using B = TBoundary;
    const std::vector<Case> cases = {
        // The results' lines, each with its line break (line starts) or the one before (line ends).
        {kResults, {}, 0, B::LineStart, Where::At, "Required  Baud = 600\n"},
        {kResults, {}, 25, B::LineStart, Where::At, "Generated Baud = 600.9615\n"},
        {kResults, {}, 0, B::LineStart, Where::After, "Generated Baud = 600.9615\n"},
        {kResults, {}, 25, B::LineStart, Where::Before, "Required  Baud = 600\n"},
        {kResults, {}, 64, B::LineStart, Where::At, "\n"},               // the empty line
        {kResults, {}, 76, B::LineStart, Where::At, ""},                 // after the last break
        {kResults, {}, 76, B::LineStart, Where::Before, "BRGH = 103\n"},
        {kResults, {}, 3, B::LineEnd, Where::At, "Required  Baud = 600"},
        {kResults, {}, 25, B::LineEnd, Where::At, "\nGenerated Baud = 600.9615"},
        // Words: a number with its decimal point is one; starts take the blanks after, ends those before.
        {kResults, {}, 3, B::WordStart, Where::At, "Required  "},
        {kResults, {}, 3, B::WordEnd, Where::At, "Required"},
        {kResults, {}, 12, B::WordEnd, Where::At, "  Baud"},
        {kResults, {}, 38, B::WordStart, Where::At, "600.9615\n"},
        {kResults, {}, 3, B::WordStart, Where::After, "Baud = "},
        {kResults, {}, 10, B::WordStart, Where::Before, "Required  "},
        {kResults, {}, 0, B::Char, Where::At, "R"},
        {kResults, {}, 1, B::Char, Where::Before, "R"},
        {kResults, {}, 0, B::Char, Where::After, "e"},
        {kResults, {}, 0, B::SentenceStart, Where::At, "Required  Baud = 600\n"},  // a line ends a sentence
        {kResults, {}, 0, B::SentenceEnd, Where::At, "Required  Baud = 600"},
        {kResults, {}, 0, B::ParagraphStart, Where::After, "Generated Baud = 600.9615\n"},
        // Sentences end at . ! ? that blanks follow.
        {"One. Two!  Three", {}, 1, B::SentenceStart, Where::At, "One. "},
        {"One. Two!  Three", {}, 6, B::SentenceStart, Where::At, "Two!  "},
        {"One. Two!  Three", {}, 6, B::SentenceEnd, Where::At, " Two!"},
        {"One. Two!  Three", {}, 0, B::SentenceStart, Where::After, "Two!  "},
        {"One. Two!  Three", {}, 12, B::SentenceEnd, Where::At, "  Three"},
        // The field: one line, every position, blanks included.
        {"4000000  ", {}, 3, B::LineStart, Where::At, "4000000  "},
        {"4000000  ", {}, 9, B::LineStart, Where::At, "4000000  "},
        {"4000000  ", {}, 3, B::WordStart, Where::At, "4000000  "},
        {"4000000  ", {}, 8, B::WordEnd, Where::At, "  "},
        // Lines as shown: a long line wrapped after "aaa " is two lines, one paragraph.
        {"aaa bbb ccc", {4}, 5, B::LineStart, Where::At, "bbb ccc"},
        {"aaa bbb ccc", {4}, 1, B::LineStart, Where::At, "aaa "},
        {"aaa bbb ccc", {4}, 1, B::LineEnd, Where::At, "aaa "},
        {"aaa bbb ccc", {4}, 1, B::ParagraphStart, Where::At, "aaa bbb ccc"},
        // The ends of the text, and offsets past them.
        {"", {}, 0, B::WordStart, Where::At, ""},
        {"", {}, 0, B::LineStart, Where::Before, ""},
        {"", {}, 0, B::LineStart, Where::After, ""},
        {"ab", {}, -5, B::Char, Where::At, "a"},
        {"ab", {}, 99, B::Char, Where::At, ""},
        {"ab", {}, 99, B::WordStart, Where::At, "ab"},
        {"ab cd", {}, 4, B::WordStart, Where::After, ""},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const TTextSpans spans = SpansOf(text, c.wraps);
        const TSpan span = c.where == Where::At       ? spans.At(c.offset, c.boundary)
                           : c.where == Where::Before ? spans.Before(c.offset, c.boundary)
                                                      : spans.After(c.offset, c.boundary);
        ASSERT_LE(0, span.start);
        ASSERT_LE(span.start, span.end);
        ASSERT_LE(span.end, static_cast<int>(text.size()));
        EXPECT_EQ(text.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.end - span.start)),
                  c.piece)
            << "in \"" << text << "\" at " << c.offset << ", boundary " << static_cast<int>(c.boundary) << ", where "
            << static_cast<int>(c.where);
    }
}

// Long runs of blanks cost one pass, not one a character: a screen reader asks
// on every key, and a hostile paste may hold nothing else.
TEST(TextSpans, RunsOfBlanksAreMeasuredOnce) {
    const std::string blanks(1 << 20, ' ');
    const TTextSpans spans = SpansOf(blanks + "x.");
    EXPECT_EQ(spans.At(0, TBoundary::SentenceStart), (TSpan{0, 1 << 20}));
    EXPECT_EQ(spans.At(12, TBoundary::SentenceEnd), (TSpan{0, (1 << 20) + 2}));
}

}  // namespace
}  // namespace forms
