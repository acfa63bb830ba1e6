// What an input method is composing, before anything of it is typed: the
// characters the server sends change by change, and a caret among them. Kept
// apart from the control's text, its undo and its selection.
#pragma once

#include <cstddef>
#include <string>

namespace forms {

/// Positions and lengths count characters, as the input-method protocol does;
/// the server's values are clamped to the text, never trusted.
class TComposition {
public:
    /// The most characters kept: no composition is anywhere near as long.
    static constexpr std::size_t kLimit = 4096;

    /// The server's change: length characters from first give way to inserted,
    /// and the caret goes to caret. A code point no UTF-8 can carry (a
    /// surrogate, NUL, past U+10FFFF) comes in as U+FFFD; what would pass the
    /// limit is left out.
    void Replace(long first, long length, const std::u32string& inserted, long caret);
    /// Moves the caret, clamped to the text.
    void MoveCaret(long caret);
    void Clear();

    bool Empty() const { return characters_.empty(); }
    std::size_t Size() const { return characters_.size(); }
    std::size_t Caret() const { return caret_; }
    /// The composition as UTF-8, and the caret's byte offset in it.
    std::string Text() const;
    std::size_t CaretByte() const;

private:
    std::u32string characters_;
    std::size_t caret_ = 0;
};

}  // namespace forms
