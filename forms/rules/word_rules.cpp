// The one rule for words; see word_rules.h. The character tables are the few
// ranges the forms meet (Latin, Arabic and CJK punctuation); any other character
// beyond ASCII counts as a letter, as it does in a GTK entry for every script.
#include "forms/rules/word_rules.h"

#include <algorithm>
#include <iterator>

namespace forms {

namespace {

struct Range {
    char32_t first, last;
};

bool In(const Range* begin, const Range* end, char32_t c) {
    return std::any_of(begin, end, [c](const Range& r) { return c >= r.first && c <= r.last; });
}

bool IsSpace(char32_t c) {
    static constexpr Range kSpaces[] = {{0x09, 0x0D}, {0x20, 0x20},     {0x85, 0x85},     {0xA0, 0xA0},
                                        {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
                                        {0x205F, 0x205F}, {0x3000, 0x3000}};
    return In(std::begin(kSpaces), std::end(kSpaces), c);
}

// Decimal digits of the scripts whose figures the forms take or show.
bool IsDigit(char32_t c) {
    static constexpr Range kDigits[] = {{'0', '9'},       {0x0660, 0x0669}, {0x06F0, 0x06F9},
                                        {0x0966, 0x096F}, {0x09E6, 0x09EF}, {0xFF10, 0xFF19}};
    return In(std::begin(kDigits), std::end(kDigits), c);
}

// Punctuation and symbols beyond ASCII; the letters and figures among them
// (ª, µ, º, the superscripts and fractions) are words.
bool IsSymbol(char32_t c) {
    static constexpr Range kSymbols[] = {
        {0x00A1, 0x00A9}, {0x00AB, 0x00B1}, {0x00B4, 0x00B4}, {0x00B6, 0x00B8}, {0x00BB, 0x00BB},
        {0x00BF, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x060C, 0x060D}, {0x061B, 0x061F},
        {0x066A, 0x066D}, {0x06D4, 0x06D4}, {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20CF},
        {0x2100, 0x2101}, {0x2190, 0x2BFF}, {0x3001, 0x3003}, {0x3008, 0x3011}, {0x3014, 0x301F},
        {0xFE10, 0xFE19}, {0xFE30, 0xFE6F}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40},
        {0xFF5B, 0xFF65},
    };
    return In(std::begin(kSymbols), std::end(kSymbols), c);
}

bool EndsSentence(char32_t c) {
    for (char32_t end : {U'.', U'!', U'?', U'\u2026', U'\u061F', U'\u06D4', U'\u3002', U'\uFF01', U'\uFF1F'}) {
        if (c == end) return true;
    }
    return false;
}

}  // namespace

TCharKind CharKindOf(char32_t before, char32_t c, char32_t after) {
    if (c == '\n') return TCharKind::LineBreak;
    if (IsSpace(c)) return TCharKind::Space;
    const bool asciiAlnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (asciiAlnum || (c >= 0x80 && !IsSymbol(c))) return TCharKind::Word;
    // A decimal or thousands separator between digits belongs to the number,
    // whichever the regional settings use.
    const bool separator = c == '.' || c == ',' || c == '\'' || c == 0x066B || c == 0x066C;
    if (separator && IsDigit(before) && IsDigit(after)) return TCharKind::Word;
    return EndsSentence(c) ? TCharKind::SentenceEnd : TCharKind::Other;
}

std::size_t NextWordEnd(std::size_t position, std::size_t size, const TInWord& inWord) {
    std::size_t at = std::min(position, size);
    while (at < size && !inWord(at)) ++at;
    while (at < size && inWord(at)) ++at;
    return at;
}

std::size_t PreviousWordStart(std::size_t position, const TInWord& inWord) {
    std::size_t at = position;
    while (at > 0 && !inWord(at - 1)) --at;
    while (at > 0 && inWord(at - 1)) --at;
    return at;
}

}  // namespace forms
