// What a word is, for every piece of the class library that asks: the keys that
// move by words (Ctrl+Left, Ctrl+Right, with Shift selecting), the ones that
// delete them (Ctrl+Backspace, Ctrl+Delete) and a screen reader's questions about
// the words of a text. Knows nothing of the toolkit: the caller tells the code
// points. As on the Linux desktop (GTK, Qt): Ctrl+Right goes to the end of a
// word, Ctrl+Left to its start, and punctuation or symbols ("=", "%") are no
// words.
#pragma once

#include <cstddef>
#include <functional>

#include "forms/rules/text_spans.h"

namespace forms {

/// The kind of character c is, with the characters before and after it (0 for
/// none): a decimal or thousands separator between digits belongs to the number.
TCharKind CharKindOf(char32_t before, char32_t c, char32_t after);
/// Whether the character at a position is part of a word; positions in whatever
/// unit the caller counts in, each one answering for the character that holds it.
using TInWord = std::function<bool(std::size_t)>;
/// Where Ctrl+Right goes from position: the end of the word there, or of the next
/// one; the text's end (size) without one.
std::size_t NextWordEnd(std::size_t position, std::size_t size, const TInWord& inWord);
/// Where Ctrl+Left goes from position: the start of the word before it, or of
/// the one it is in; 0 without one.
std::size_t PreviousWordStart(std::size_t position, const TInWord& inWord);

}  // namespace forms
