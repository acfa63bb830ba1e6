// Where characters, words, sentences, lines and paragraphs of a text begin and
// end, in character offsets, as a screen reader asks for them: the piece at, before
// or after an offset. Knows nothing of the toolkit or the bus: the caller says what
// kind each character is and where the lines (as shown) begin.
#pragma once

#include <vector>

namespace forms {

enum class TCharKind {
    Word,        ///< a letter, a digit, or a point or comma between digits
    Space,
    LineBreak,
    SentenceEnd, ///< . ! ?
    Other,       ///< punctuation and symbols
};

enum class TBoundary {
    Char, WordStart, WordEnd, SentenceStart, SentenceEnd, LineStart, LineEnd, ParagraphStart,
};

struct TSpan {
    int start = 0;
    int end = 0;
    bool operator==(const TSpan&) const = default;
};

class TTextSpans {
public:
    /// kinds: one a character; lineStarts: the offsets where a shown line begins
    /// after the first (after each line break, and where the text wraps).
    TTextSpans(std::vector<TCharKind> kinds, std::vector<int> lineStarts);

    /// The piece that holds offset; offsets past either end are clamped.
    TSpan At(int offset, TBoundary boundary) const;
    /// The piece just before, or after, the one at offset; empty at the text's ends.
    TSpan Before(int offset, TBoundary boundary) const;
    TSpan After(int offset, TBoundary boundary) const;

private:
    bool IsBoundary(int position, TBoundary boundary) const;
    static bool EndsPieces(TBoundary boundary);
    int Previous(int position, TBoundary boundary) const;  ///< last boundary < position, else 0
    int Next(int position, TBoundary boundary) const;      ///< first boundary > position, else the end

    std::vector<TCharKind> kinds_;
    int size_;
    // One a position 0..size: whether a shown line starts there; the first
    // position from there on that is no space; the last one before it that is
    // no blank, and the last line break before it (-1 for none).
    std::vector<bool> lineStart_;
    std::vector<int> nextNonSpace_;
    std::vector<int> previousNonBlank_;
    std::vector<int> lastBreakBefore_;
};

}  // namespace forms
