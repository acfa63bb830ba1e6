// Boundaries of characters, words, sentences, lines and paragraphs; see text_spans.h.
// Every question costs one pass over the text at most: the runs of blanks that
// sentences look across are measured once, when the text is taken.
#include "forms/rules/text_spans.h"

#include <algorithm>
#include <utility>

namespace forms {

namespace {

// Finds the piece of a text at, before or after an offset, from the kind of each character and the
// starts of the shown lines. The constructor fills tables with one entry a position, the end
// included, so that IsBoundary judges a position without scanning. Previous and Next walk from
// position to position asking it, and At joins two boundaries into a piece. Before and After start
// from that piece and reach for its neighbour; Char is answered from the offset alone.
bool Blank(TCharKind kind) { return kind == TCharKind::Space || kind == TCharKind::LineBreak; }

}  // namespace

TTextSpans::TTextSpans(std::vector<TCharKind> kinds, std::vector<int> lineStarts)
    : kinds_(std::move(kinds)), size_(static_cast<int>(kinds_.size())) {
    lineStart_.assign(static_cast<std::size_t>(size_) + 1, false);
    lineStart_[0] = true;
    for (int start : lineStarts) {
        // Position 0 is set already, and starts outside the text are ignored, so the caller's list
        // may hold duplicates or come unsorted.
        if (start > 0 && start <= size_) lineStart_[static_cast<std::size_t>(start)] = true;
    }
    const auto n = static_cast<std::size_t>(size_);
    nextNonSpace_.assign(n + 1, size_);
    // Runs backwards because a space copies the answer of the position to its right: "a  b" gives
    // 0, 3, 3, 3, 4. A line break stops the run, which the SentenceEnd test depends on.
    for (std::size_t i = n; i-- > 0;) {
        nextNonSpace_[i] = kinds_[i] == TCharKind::Space ? nextNonSpace_[i + 1] : static_cast<int>(i);
    }
    previousNonBlank_.assign(n + 1, -1);
    lastBreakBefore_.assign(n + 1, -1);
    for (std::size_t i = 1; i <= n; ++i) {
        // Entry i speaks of the characters before i only, so it is built forwards from entry i -
        // 1.
        previousNonBlank_[i] = Blank(kinds_[i - 1]) ? previousNonBlank_[i - 1] : static_cast<int>(i - 1);
        lastBreakBefore_[i] = kinds_[i - 1] == TCharKind::LineBreak ? static_cast<int>(i - 1) : lastBreakBefore_[i - 1];
    }
}

bool TTextSpans::EndsPieces(TBoundary boundary) {
    return boundary == TBoundary::WordEnd || boundary == TBoundary::SentenceEnd || boundary == TBoundary::LineEnd;
}

bool TTextSpans::IsBoundary(int p, TBoundary boundary) const {
    const auto kind = [this](int i) { return kinds_[static_cast<std::size_t>(i)]; };
    const auto at = static_cast<std::size_t>(p);
    switch (boundary) {
        case TBoundary::Char: return true;
        case TBoundary::WordStart:
            return p < size_ && kind(p) == TCharKind::Word && (p == 0 || kind(p - 1) != TCharKind::Word);
        case TBoundary::WordEnd:
            return p > 0 && kind(p - 1) == TCharKind::Word && (p == size_ || kind(p) != TCharKind::Word);
        case TBoundary::SentenceStart:
            // The first character after blanks that follow a sentence's end, a line
            // break or nothing.
            if (p >= size_ || Blank(kind(p)) || (p > 0 && !Blank(kind(p - 1)))) return false;
            // A break later than the last non-blank lies within the blanks just before p. In "a\n
            // b" the break at 1 follows the "a" at 0, so "b" starts a sentence without a full
            // stop.
            return previousNonBlank_[at] < 0 || lastBreakBefore_[at] > previousNonBlank_[at] ||
                   kind(previousNonBlank_[at]) == TCharKind::SentenceEnd;
        case TBoundary::SentenceEnd: {
            // After a sentence's end that blanks follow, and after the last character
            // before a line break or the end of the text.
            if (p == 0 || Blank(kind(p - 1)) || (p < size_ && !Blank(kind(p)))) return false;
            const int next = nextNonSpace_[at];
            return next == size_ || kind(next) == TCharKind::LineBreak || kind(p - 1) == TCharKind::SentenceEnd;
        }
        case TBoundary::LineStart: return lineStart_[at];
        // A wrap is both the end of one line and the start of the next, but a line with a break
        // ends before the break: "ab\ncd" has line ends at 2 and 5, not at 3.
        case TBoundary::LineEnd:
            // Before a line break, where the text wraps, and at the end.
            return p == size_ || kind(p) == TCharKind::LineBreak || (p > 0 && lineStart_[at] && kind(p - 1) != TCharKind::LineBreak);
        case TBoundary::ParagraphStart: return p == 0 || kind(p - 1) == TCharKind::LineBreak;
    }
    return false;
}

int TTextSpans::Previous(int position, TBoundary boundary) const {
    for (int p = position - 1; p > 0; --p) {
        if (IsBoundary(p, boundary)) return p;
    }
    // The text's start is returned untested, so whatever precedes the first real boundary still
    // belongs to a piece.
    return 0;
}

int TTextSpans::Next(int position, TBoundary boundary) const {
    for (int p = position + 1; p < size_; ++p) {
        if (IsBoundary(p, boundary)) return p;
    }
    return size_;
}

TSpan TTextSpans::At(int offset, TBoundary boundary) const {
    offset = std::clamp(offset, 0, size_);
    if (boundary == TBoundary::Char) return offset < size_ ? TSpan{offset, offset + 1} : TSpan{size_, size_};
    // Pieces cut at ends carry the blanks before them, those cut at starts the blanks after: in
    // "ab cd", offset 3 with WordEnd gives 2..5, and offset 2 with WordStart gives 0..3.
    if (EndsPieces(boundary)) {
        const int end = IsBoundary(offset, boundary) ? offset : Next(offset, boundary);
        return {Previous(end, boundary), end};
    }
    const int start = IsBoundary(offset, boundary) ? offset : Previous(offset, boundary);
    return {start, Next(start, boundary)};
}

TSpan TTextSpans::Before(int offset, TBoundary boundary) const {
    if (boundary == TBoundary::Char) {
        offset = std::clamp(offset, 0, size_);
        return offset > 0 ? TSpan{offset - 1, offset} : TSpan{0, 0};
    }
    const TSpan at = At(offset, boundary);
    if (at.start == 0) return {0, 0};
    return {Previous(at.start, boundary), at.start};
}

TSpan TTextSpans::After(int offset, TBoundary boundary) const {
    if (boundary == TBoundary::Char) {
        offset = std::clamp(offset, 0, size_);
        return offset + 1 < size_ ? TSpan{offset + 1, offset + 2} : TSpan{size_, size_};
    }
    const TSpan at = At(offset, boundary);
    if (at.end >= size_) return {size_, size_};
    return {at.end, Next(at.end, boundary)};
}

}  // namespace forms
