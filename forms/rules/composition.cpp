// What an input method is composing; see composition.h.
#include "forms/rules/composition.h"

#include <algorithm>

#include "forms/rules/utf8.h"

namespace forms {

namespace {

// Negatives are caught before the cast; as an unsigned value they would turn huge and clamp to top
// instead of 0.
std::size_t Clamped(long value, std::size_t top) {
    return value <= 0 ? 0 : std::min(static_cast<std::size_t>(value), top);
}

char32_t Carried(char32_t code) {
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code == 0 || surrogate || code > 0x10FFFF ? U'\xFFFD' : code;
}

}  // namespace

// The count is clamped to what remains after from, so erase stays in bounds: with 5 characters,
// first 3 and length 10 remove the last 2.
void TComposition::Replace(long first, long length, const std::u32string& inserted, long caret) {
    const std::size_t from = Clamped(first, characters_.size());
    const std::size_t count = Clamped(length, characters_.size() - from);
    characters_.erase(from, count);
    // Measured after the erase, so the characters given up make room for the new ones; the min
    // keeps the subtraction from wrapping below zero.
    const std::size_t room = kLimit - std::min(kLimit, characters_.size());
    std::u32string added = inserted.substr(0, room);
    std::transform(added.begin(), added.end(), added.begin(), Carried);
    characters_.insert(from, added);
    // Has to come last, since the caret is clamped to the new length.
    MoveCaret(caret);
}

void TComposition::MoveCaret(long caret) { caret_ = Clamped(caret, characters_.size()); }

void TComposition::Clear() {
    characters_.clear();
    caret_ = 0;
}

std::string TComposition::Text() const {
    std::string text;
    for (const char32_t code : characters_) AppendUtf8(text, code);
    return text;
}

std::size_t TComposition::CaretByte() const {
    std::string before;
    for (std::size_t i = 0; i < caret_; ++i) AppendUtf8(before, characters_[i]);
    return before.size();
}

}  // namespace forms
