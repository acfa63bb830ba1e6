// The UTF-8 check that every way text comes in from outside goes through.
#include <gtest/gtest.h>

#include <string>

#include "forms/rules/utf8.h"

namespace {

// Checks the UTF-8 helpers: IsUtf8 against well-formed and malformed bytes, AppendUtf8 against
// IsUtf8 and one exact encoding, and WithAsciiDigits on digits of several scripts, their
// neighbours and broken sequences.
struct Utf8Case {
    const char* what;
    std::string bytes;
    bool valid;
};

TEST(Utf8, TellsWellFormedTextFromEveryKindOfMalformedOne) {
    // The limits are tested from both sides: F4 8F BF BF is U+10FFFF and F4 90 80 80 would be one
    // past it. Literals such as "a\x80" "b" are split because a hex escape takes in every hex
    // digit that follows, and b is one.
    const Utf8Case cases[] = {
        {"empty", "", true},
        {"ASCII with a line break", "BRGH = 25\n", true},
        {"two, three and four bytes", "\xC3\xA4 \xD9\xAB \xE2\x9C\x93 \xF0\x9F\x98\x80", true},
        {"the last code point", "\xF4\x8F\xBF\xBF", true},
        {"a lone lead byte at the end", std::string(40, 'a') + "\xF0", false},
        {"a sequence cut short", "\xE2\x9C", false},
        {"a stray continuation byte", "a\x80" "b", false},
        {"a lead byte followed by ASCII", "\xC3" "a", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"an overlong four-byte form", "\xF0\x80\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a byte no UTF-8 has", "\xFF", false},
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(forms::IsUtf8(c.bytes), c.valid) << c.what;
}

}  // namespace

TEST(Utf8, EncodesEveryLengthAsTheCheckAcceptsIt) {
    // The code points take one, two, two, three, four and four bytes.
    for (const char32_t code : {U'\x41', U'\xE9', U'\x066B', U'\xFFFD', U'\x1F600', U'\x10FFFF'}) {
        std::string encoded;
        forms::AppendUtf8(encoded, code);
        EXPECT_TRUE(forms::IsUtf8(encoded)) << static_cast<unsigned>(code);
    }
    // Passing the check shows only that the bytes are well formed, so one result is compared
    // exactly: 0x66B splits into 11001 and 101011, giving D9 AB.
    std::string arabic;
    forms::AppendUtf8(arabic, U'\x066B');
    EXPECT_EQ(arabic, "\xD9\xAB");
}

TEST(Utf8, DigitsOfOtherScriptsBecomeAsciiDigitsAndNothingElseChanges) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // U+065F and U+066A lie just outside the Arabic-Indic digits, U+06EF and U+06FA outside the
    // extended ones, and U+FF0F and U+FF1A outside the full-width ones, so a range one too wide
    // fails here. D9 and EF BC begin digits that the text ends before completing.
    for (const Case& c : {
             Case{"\u0660\u0669", "09"},            // Arabic-Indic
             Case{"\u06F4\u06F0", "40"},            // Extended Arabic-Indic (Persian, Urdu)
             Case{"\uFF10\uFF19", "09"},            // full-width
             Case{"1\u066B5", "1\u066B5"},          // the Arabic decimal separator is no digit
             Case{"\u065F\u066A\u06EF\u06FA", "\u065F\u066A\u06EF\u06FA"},  // beside the ranges
             Case{"\uFF0F\uFF1A", "\uFF0F\uFF1A"},
             Case{"\u0966", "\u0966"},              // Devanagari: not taken
             Case{"\xD9", "\xD9"},                  // cut short: left as it is
             Case{"\xEF\xBC", "\xEF\xBC"},
             Case{"a\u06F5b", "a5b"},
         }) {
        EXPECT_EQ(forms::WithAsciiDigits(c.text), c.expected) << c.text;
    }
}
