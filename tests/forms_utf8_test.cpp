// The UTF-8 check that every way text comes in from outside goes through.
#include <gtest/gtest.h>

#include <string>

#include "forms/utf8.h"

namespace {

struct Utf8Case {
    const char* what;
    std::string bytes;
    bool valid;
};

TEST(Utf8, TellsWellFormedTextFromEveryKindOfMalformedOne) {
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
