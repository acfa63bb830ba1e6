// Internal to the class library: UTF-8 as the controls meet it: the one check
// that text from outside (a paste, a drop, a screen reader's edit) is well-formed
// before a control takes it, the one encoder, and digits of other scripts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace forms {

/// Whether the bytes are UTF-8 as the standard defines it: no stray or missing
/// continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

/// Stepping through well-formed UTF-8 by characters, with byte positions: the
/// start of the character that holds position (the size past the end), the
/// start of the next one and of the one before (clamped to the text), and the
/// code point at a position (0 past the end).
std::size_t Utf8Start(std::string_view text, std::size_t position);
std::size_t Utf8Next(std::string_view text, std::size_t position);
std::size_t Utf8Previous(std::string_view text, std::size_t position);
char32_t Utf8At(std::string_view text, std::size_t position);

/// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);

/// The text with the decimal digits of other scripts that people type numbers
/// in (Arabic-Indic U+0660..U+0669, Extended Arabic-Indic U+06F0..U+06F9 as on
/// a Persian keyboard, full-width U+FF10..U+FF19) as the digits 0..9; all else
/// stays as it is.
std::string WithAsciiDigits(std::string_view text);

}  // namespace forms
