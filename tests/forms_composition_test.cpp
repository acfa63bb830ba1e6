// The splice rule of what an input method composes: the server's changes as
// ibus, fcitx5 and uim send them, and values no server should send.
#include <gtest/gtest.h>

#include <string>

#include "forms/rules/composition.h"

namespace {

using forms::TComposition;

// One call of Replace: first, length and caret count code points, not bytes. In the middle-typing
// case, {1, 0, x, 2} puts the x between two kana, where byte 3 of the UTF-8 text is.
struct Step {
    long first, length;
    std::u32string inserted;
    long caret;
};

struct SpliceCase {
    const char* what;
    std::u32string start;  // set first as one change from nothing
    Step step;
    std::string text;
    std::size_t caretByte;
};

// Out-of-range numbers are clamped, not refused. With "ab", a start of 40 becomes 2 and nothing is
// left to delete, so "c" lands at the end; a start of -5 with length -1 inserts at 0 and deletes
// nothing. A surrogate, a zero and a value above 0x10FFFF each become U+FFFD, three bytes, so the
// caret after four code points is at byte 3 × 3 + 1 = 10.
TEST(Composition, SplicesTheServersChangesAndClampsWhatNoServerShouldSend) {
    const SpliceCase cases[] = {
        {"the first letter", U"", {0, 0, U"n", 1}, "n", 1},
        {"the letters become a kana", U"n", {0, 1, U"\u306B", 1}, "\u306B", 3},
        {"a character typed in the middle", U"\u306B\u307B", {1, 0, U"x", 2}, "\u306Bx\u307B", 4},
        {"the end deleted, no text", U"\u306B\u307B\u3093", {2, 1, U"", 2}, "\u306B\u307B", 6},
        {"all of it redrawn", U"abc", {0, 3, U"\u65E5\u672C", 2}, "\u65E5\u672C", 6},
        {"a change that starts past the end", U"ab", {40, 2, U"c", 3}, "abc", 3},
        {"a negative start and length", U"ab", {-5, -1, U"c", 0}, "cab", 0},
        {"a length past the end", U"abc", {1, 1000, U"", 1}, "a", 1},
        {"a caret past the end", U"ab", {2, 0, U"c", 99}, "abc", 3},
        {"a negative caret", U"ab", {0, 0, U"", -3}, "ab", 0},
        {"code points UTF-8 cannot carry", U"", {0, 0, std::u32string{0xD800, 0, 0x110000, U'a'}, 4},
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "a", 10},
    };
    for (const SpliceCase& c : cases) {
        TComposition composition;
        composition.Replace(0, 0, c.start, 0);
        composition.Replace(c.step.first, c.step.length, c.step.inserted, c.step.caret);
        EXPECT_EQ(composition.Text(), c.text) << c.what;
        EXPECT_EQ(composition.CaretByte(), c.caretByte) << c.what;
    }
}

TEST(Composition, KeepsNoMoreThanItsLimitHoweverTheServerGrowsIt) {
    TComposition composition;
    const std::u32string chunk(3000, U'\u306B');
    composition.Replace(0, 0, chunk, 3000);
    composition.Replace(3000, 0, chunk, 6000);
    EXPECT_EQ(composition.Size(), TComposition::kLimit);
    EXPECT_EQ(composition.Caret(), TComposition::kLimit);
    // Each kana takes three bytes in UTF-8, so this shows that the limit counts code points.
    EXPECT_EQ(composition.Text().size(), 3 * TComposition::kLimit);
    composition.Clear();
    EXPECT_TRUE(composition.Empty());
    EXPECT_EQ(composition.CaretByte(), 0u);
}

}  // namespace
