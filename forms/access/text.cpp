// The accessibility module's text interfaces, AtkText and AtkEditableText, for
// the masked edit field and the memo: read and changed only through the text
// controls' own API, so that every change goes where the keyboard's go.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "forms/access/node.h"
#include "forms/controls/text_commands.h"
#include "forms/rules/scaling.h"
#include "forms/rules/text_spans.h"
#include "forms/toolkit/toolkit.h"
#include "forms/rules/word_rules.h"

namespace forms::access {

TTextControl* TextControlOf(const Node& node) {
    return node.kind == Kind::Field || node.kind == Kind::Memo ? static_cast<TTextControl*>(node.control) : nullptr;
}

// The controls hold well-formed UTF-8 only; the counts still never look past the text.
int CharCount(const std::string& text) {
    return static_cast<int>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
}

int CharAt(const std::string& text, std::size_t byte) {
    return static_cast<int>(g_utf8_strlen(text.c_str(), static_cast<gssize>(std::min(byte, text.size()))));
}

namespace {

// The characters of a text in pieces of a few kilobytes, each piece's bytes
// and characters counted: an offset is the pieces before it and a count within
// its own piece, and a change recounts only the pieces it touches.
class CharIndex {
public:
    int OffsetOf(const TTextControl& control, std::size_t byte) {
        if (!built_ || total_ != control.ContentSize()) Build(control);
        byte = std::min(byte, total_);
        std::size_t start = 0, characters = 0;
        for (const Piece& piece : pieces_) {
            if (byte < start + piece.bytes) break;
            start += piece.bytes;
            characters += piece.characters;
        }
        return static_cast<int>(characters + Count(control.ContentRange(start, byte)));
    }

    /// The byte position of a character offset, clamped to the text.
    std::size_t ByteOf(const TTextControl& control, int offset) {
        if (!built_ || total_ != control.ContentSize()) Build(control);
        std::size_t start = 0, characters = 0, wanted = static_cast<std::size_t>(std::max(offset, 0));
        for (const Piece& piece : pieces_) {
            if (wanted < characters + piece.characters) {
                const std::string bytes = control.ContentRange(start, start + piece.bytes);
                std::size_t at = 0;
                for (std::size_t seen = characters; at < bytes.size(); ++at) {
                    if (!Continues(bytes[at]) && seen++ == wanted) break;
                }
                return start + at;
            }
            start += piece.bytes;
            characters += piece.characters;
        }
        return total_;
    }

    void Replaced(const TTextControl& control, std::size_t position, std::size_t deleted, std::size_t inserted) {
        if (!built_ || position > total_ || deleted > total_ - position) {
            built_ = false;  // counted afresh when next asked
            return;
        }
        // The pieces from the one holding position to the one holding the last
        // deleted byte (an insertion at the end joins the last piece).
        std::size_t first = 0, start = 0;
        while (first < pieces_.size() && start + pieces_[first].bytes <= position &&
               !(first + 1 == pieces_.size() && start + pieces_[first].bytes == position)) {
            start += pieces_[first++].bytes;
        }
        std::size_t last = first, end = start;
        while (last < pieces_.size() && (end < position + deleted || last == first)) end += pieces_[last++].bytes;
        const std::size_t newEnd = end - deleted + inserted;
        std::vector<Piece> recounted = Split(control.ContentRange(start, newEnd));
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                      pieces_.begin() + static_cast<std::ptrdiff_t>(last));
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first), recounted.begin(), recounted.end());
        total_ = total_ - deleted + inserted;
    }

private:
    static constexpr std::size_t kPieceBytes = 4096;
    struct Piece {
        std::size_t bytes;
        std::size_t characters;
    };

    static bool Continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
    static std::size_t Count(const std::string& text) {
        return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !Continues(c); }));
    }

    // Pieces of whole characters.
    static std::vector<Piece> Split(const std::string& text) {
        std::vector<Piece> pieces;
        for (std::size_t from = 0; from < text.size();) {
            std::size_t to = std::min(text.size(), from + kPieceBytes);
            while (to < text.size() && Continues(text[to])) ++to;
            pieces.push_back({to - from, Count(text.substr(from, to - from))});
            from = to;
        }
        return pieces;
    }

    void Build(const TTextControl& control) {
        const std::string text = control.Content();
        pieces_ = Split(text);
        total_ = text.size();
        built_ = true;
    }

    std::vector<Piece> pieces_;
    std::size_t total_ = 0;
    bool built_ = false;
};

std::map<const Node*, CharIndex>& Indexes() {
    static std::map<const Node*, CharIndex> indexes;
    return indexes;
}

}  // namespace

int CharOffsetOf(const Node& node, std::size_t byte) {
    const TTextControl* control = TextControlOf(node);
    return control != nullptr ? Indexes()[&node].OffsetOf(*control, byte) : 0;
}

std::size_t ByteOffsetOf(const Node& node, int offset) {
    const TTextControl* control = TextControlOf(node);
    return control != nullptr ? Indexes()[&node].ByteOf(*control, offset) : 0;
}

void NoteTextReplaced(const Node& node, std::size_t position, std::size_t deleted, std::size_t inserted) {
    if (const TTextControl* control = TextControlOf(node)) Indexes()[&node].Replaced(*control, position, deleted, inserted);
}

int CaretOf(const Node& node) {
    const TTextControl* control = TextControlOf(node);
    return control != nullptr ? CharOffsetOf(node, control->Caret()) : 0;
}

namespace {

// Every offset, length and range a client sends is checked against the text:
// a call out of bounds changes nothing and gets an empty answer.
bool InText(const std::string& text, gint offset) { return offset >= 0 && offset <= CharCount(text); }

// A range a client names, end -1 (or any negative end) meaning the end of the
// text, as the toolkits read it; false when it does not lie in the text.
bool RangeIn(const std::string& text, gint start, gint& end) {
    if (end < 0) end = CharCount(text);
    return InText(text, start) && InText(text, end) && start <= end;
}

// Byte position of a character offset; an offset outside the text is its end.
std::size_t ByteAt(const std::string& text, int offset) {
    const int count = CharCount(text);
    if (offset < 0 || offset > count) offset = count;
    return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), offset) - text.c_str());
}

bool SelectionOf(const Node& node, int& start, int& end) {
    const TTextControl* control = TextControlOf(node);
    std::size_t from = 0, to = 0;
    if (control == nullptr || !control->Selection(from, to)) return false;
    // The field shows its selection only while it has the keyboard, and so tells
    // it: a screen reader takes the selections of neighbouring texts for one.
    if (node.kind == Kind::Field && !control->Focused()) return false;
    // A selection of the field with nothing but blank positions after it holds
    // all that the field holds (End, a click past the digits and Select All stop
    // at the last digit, and a copy leaves the blanks out): it is told as
    // reaching the end of the text, since a screen reader tells a selection of
    // everything only then (Orca 48 says "selected" on entering the field).
    if (node.kind == Kind::Field && to > from && control->Content().find_first_not_of(' ', to) == std::string::npos) {
        to = control->ContentSize();
    }
    start = CharOffsetOf(node, from);
    end = CharOffsetOf(node, to);
    return true;
}

// The characters a screen reader asks for most, after every key: the count,
// a range, one character. Each costs what it returns, not the whole text.
int CountOf(const Node& node) {
    const TTextControl* control = TextControlOf(node);
    return control != nullptr ? CharOffsetOf(node, control->ContentSize()) : 0;
}

gchar* GetText(AtkText* text, gint start, gint end) {
    const Node* node = NodeOf(text);
    const TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr || start < 0 || start > CountOf(*node)) return g_strdup("");
    const std::size_t from = ByteOffsetOf(*node, start);
    // Past the end, or a negative end: to the end.
    const std::size_t to = end < 0 ? control->ContentSize() : std::max(from, ByteOffsetOf(*node, end));
    const std::string range = control->ContentRange(from, to);
    return g_strndup(range.c_str(), range.size());
}

gint GetCharacterCount(AtkText* text) {
    const Node* node = NodeOf(text);
    return node != nullptr ? CountOf(*node) : 0;
}

gunichar GetCharacterAtOffset(AtkText* text, gint offset) {
    const Node* node = NodeOf(text);
    const TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr || offset < 0 || offset >= CountOf(*node)) return 0;
    const std::size_t at = ByteOffsetOf(*node, offset);
    const std::string character = control->ContentRange(at, at + 4);  // the longest UTF-8 character
    return g_utf8_get_char(character.c_str());
}

gint GetCaretOffset(AtkText* text) {
    const Node* node = NodeOf(text);
    return node != nullptr ? CaretOf(*node) : 0;
}

gboolean SetCaretOffset(AtkText* text, gint offset) {
    Node* node = NodeOf(text);
    TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr || !InText(control->Content(), offset)) return FALSE;
    toolkit::Guarded([&] { control->SetCaret(ByteAt(control->Content(), offset)); });
    return TRUE;
}

// ----- the pieces a screen reader reads: characters, words, sentences, lines

// The part of a text control's text around an offset as characters: their
// kinds, where its shown lines begin, and where each character starts in the
// bytes. The part runs over whole paragraphs, a few before and after the one
// that holds the offset, so that the pieces at, before and after it are those
// of the whole text; only a paragraph longer than the reach is cut, at a shown
// line's start. What a question costs does not grow with the text.
struct Characters {
    std::string text;
    int first = 0;                   // the part's first character in the whole text
    std::vector<std::size_t> bytes;  // one a character, and the end
    TTextSpans spans;

    static constexpr std::size_t kParagraphsAround = 3;
    static constexpr std::size_t kReach = 16384;  // bytes at most on either side

    static Characters Around(const Node& node, const TTextControl& control, int offset) {
        const std::size_t size = control.ContentSize();
        const std::size_t at = ByteOffsetOf(node, offset);
        // Back to the start of a paragraph a few before, forward past the end
        // of one a few after.
        const std::string before = control.ContentRange(at > kReach ? at - kReach : 0, at);
        std::size_t breaks = 0, scan = before.size();
        while (scan > 0 && breaks <= kParagraphsAround) {
            if (before[--scan] == '\n') ++breaks;
        }
        std::size_t from = at - before.size() + scan + (breaks > kParagraphsAround ? 1 : 0);
        if (from > 0 && breaks <= kParagraphsAround) from = control.LineStartOf(from);  // cut at a line's start
        const std::string after = control.ContentRange(at, std::min(size, at + kReach));
        breaks = 0;
        for (scan = 0; scan < after.size() && breaks <= kParagraphsAround; ++scan) {
            if (after[scan] == '\n') ++breaks;
        }
        const std::size_t to = at + scan;

        std::string text = control.ContentRange(from, to);
        std::vector<gunichar> characters;
        std::vector<std::size_t> bytes;
        for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
            bytes.push_back(static_cast<std::size_t>(p - text.c_str()));
            characters.push_back(g_utf8_get_char(p));
        }
        bytes.push_back(text.size());
        std::vector<TCharKind> kinds;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            kinds.push_back(CharKindOf(i > 0 ? characters[i - 1] : 0, characters[i],
                                       i + 1 < characters.size() ? characters[i + 1] : 0));
        }
        std::vector<int> lineStarts;
        for (std::size_t byte : control.LineStarts(from, to)) {
            lineStarts.push_back(
                static_cast<int>(std::lower_bound(bytes.begin(), bytes.end(), byte - from) - bytes.begin()));
        }
        const int first = CharOffsetOf(node, from);
        return {std::move(text), first, std::move(bytes), TTextSpans(std::move(kinds), std::move(lineStarts))};
    }

    gchar* Copy(TSpan span) const {
        const std::size_t from = bytes[static_cast<std::size_t>(span.start)];
        return g_strndup(text.c_str() + from, bytes[static_cast<std::size_t>(span.end)] - from);
    }
};

enum class Where { At, Before, After };

gchar* PieceOf(AtkText* text, gint offset, TBoundary boundary, Where where, gint* start, gint* end) {
    *start = *end = 0;
    const Node* node = NodeOf(text);
    const TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr) return g_strdup("");
    if (offset < 0 || offset > CountOf(*node)) {
        *start = *end = -1;
        return nullptr;
    }
    const Characters characters = Characters::Around(*node, *control, offset);
    const int local = offset - characters.first;
    const TSpan span = where == Where::At       ? characters.spans.At(local, boundary)
                       : where == Where::Before ? characters.spans.Before(local, boundary)
                                                : characters.spans.After(local, boundary);
    *start = span.start + characters.first;
    *end = span.end + characters.first;
    return characters.Copy(span);
}

TBoundary BoundaryOf(AtkTextBoundary boundary) {
    switch (boundary) {
        case ATK_TEXT_BOUNDARY_WORD_START: return TBoundary::WordStart;
        case ATK_TEXT_BOUNDARY_WORD_END: return TBoundary::WordEnd;
        case ATK_TEXT_BOUNDARY_SENTENCE_START: return TBoundary::SentenceStart;
        case ATK_TEXT_BOUNDARY_SENTENCE_END: return TBoundary::SentenceEnd;
        case ATK_TEXT_BOUNDARY_LINE_START: return TBoundary::LineStart;
        case ATK_TEXT_BOUNDARY_LINE_END: return TBoundary::LineEnd;
        default: return TBoundary::Char;
    }
}

gchar* GetTextAtOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return PieceOf(text, offset, BoundaryOf(boundary), Where::At, start, end);
}

gchar* GetTextBeforeOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return PieceOf(text, offset, BoundaryOf(boundary), Where::Before, start, end);
}

gchar* GetTextAfterOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return PieceOf(text, offset, BoundaryOf(boundary), Where::After, start, end);
}

// Granularities run from one start to the next.
gchar* GetStringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    TBoundary boundary = TBoundary::Char;
    switch (granularity) {
        case ATK_TEXT_GRANULARITY_WORD: boundary = TBoundary::WordStart; break;
        case ATK_TEXT_GRANULARITY_SENTENCE: boundary = TBoundary::SentenceStart; break;
        case ATK_TEXT_GRANULARITY_LINE: boundary = TBoundary::LineStart; break;
        case ATK_TEXT_GRANULARITY_PARAGRAPH: boundary = TBoundary::ParagraphStart; break;
        default: break;
    }
    return PieceOf(text, offset, boundary, Where::At, start, end);
}

// The control's face and colours, as the toolkits name them: family, size in
// points, weight, style, and colours as red, green and blue of 0..255 (as a
// toolkit other than GTK gives them: a screen reader reads GTK's alone as 16-bit).
AtkAttributeSet* FaceAttributes(const TTextControl& control) {
    const auto colour = [](TColor color) {
        const toolkit::TRgb rgb = toolkit::RgbOf(color);
        return std::to_string(rgb.r) + "," + std::to_string(rgb.g) + "," + std::to_string(rgb.b);
    };
    const int points = MulDiv(toolkit::FontSize(control.Font), 72, ScreenResolution());
    const std::pair<const char*, std::string> attributes[] = {
        {"family-name", toolkit::FamilyName(control.Font)},
        {"size", std::to_string(points)},
        {"weight", control.Font.Bold ? "700" : "400"},
        {"style", control.Font.Italic ? "italic" : "normal"},
        {"fg-color", colour(control.Font.Color)},
        {"bg-color", colour(TColor::clWindow)},
    };
    AtkAttributeSet* set = nullptr;
    for (const auto& [name, value] : attributes) {
        auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
        attribute->name = g_strdup(name);
        attribute->value = g_strdup(value.c_str());
        set = g_slist_prepend(set, attribute);
    }
    return g_slist_reverse(set);
}

// The whole text is one run of the control's own attributes: a screen reader
// speaks text run by run, and reads the attributes where the caret is.
AtkAttributeSet* GetRunAttributes(AtkText* text, gint offset, gint* start, gint* end) {
    *start = *end = 0;
    const Node* node = NodeOf(text);
    const TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr) return nullptr;
    const int count = CountOf(*node);
    if (offset < 0 || offset > count) {
        *start = *end = -1;
        return nullptr;
    }
    *end = count;
    return FaceAttributes(*control);
}

AtkAttributeSet* GetDefaultAttributes(AtkText* text) {
    const Node* node = NodeOf(text);
    const TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    return control != nullptr ? FaceAttributes(*control) : nullptr;
}

gint GetNSelections(AtkText* text) {
    const Node* node = NodeOf(text);
    int start = 0, end = 0;
    return node != nullptr && SelectionOf(*node, start, end) ? 1 : 0;
}

gchar* GetSelection(AtkText* text, gint number, gint* start, gint* end) {
    *start = *end = 0;
    const Node* node = NodeOf(text);
    if (node == nullptr || number != 0 || !SelectionOf(*node, *start, *end)) return nullptr;
    return GetText(text, *start, *end);
}

gboolean SetSelection(AtkText* text, gint number, gint start, gint end) {
    Node* node = NodeOf(text);
    TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr || number != 0) return FALSE;
    const std::string whole = control->Content();
    if (!InText(whole, start) || !InText(whole, end)) return FALSE;
    toolkit::Guarded([&] { control->Select(ByteAt(whole, start), ByteAt(whole, end)); });
    return TRUE;
}

gboolean AddSelection(AtkText* text, gint start, gint end) { return SetSelection(text, 0, start, end); }

gboolean RemoveSelection(AtkText* text, gint number) {
    Node* node = NodeOf(text);
    if (node == nullptr || number != 0) return FALSE;
    return SetCaretOffset(text, CaretOf(*node));
}

void CharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height,
                      AtkCoordType coords) {
    *x = *y = *width = *height = -1;  // what ATK answers for an offset it has no character at
    const Node* node = NodeOf(text);
    const TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr || offset < 0 || offset >= CountOf(*node)) return;
    Place(*node, control->CharacterBounds(ByteOffsetOf(*node, offset)), x, y, width, height, coords);
}

// The box around the characters start..end, as drawn: what a reader by the
// pointer marks when it reads them.
void RangeExtents(AtkText* text, gint start, gint end, AtkCoordType coords, AtkTextRectangle* rectangle) {
    *rectangle = {-1, -1, -1, -1};
    const Node* node = NodeOf(text);
    const TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr) return;
    const int count = CountOf(*node);
    if (end < 0 || end > count) end = count;
    if (start < 0 || start >= end) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int offset = start; offset < end; ++offset) {
        const TRect box = control->CharacterBounds(ByteOffsetOf(*node, offset));
        if (offset == start) {
            left = box.Left, top = box.Top, right = box.Left + box.Width, bottom = box.Top + box.Height;
        } else {
            left = std::min(left, box.Left), top = std::min(top, box.Top);
            right = std::max(right, box.Left + box.Width), bottom = std::max(bottom, box.Top + box.Height);
        }
    }
    Place(*node, {left, top, right - left, bottom - top}, &rectangle->x, &rectangle->y, &rectangle->width,
          &rectangle->height, coords);
}

// The character under a point, as a mouse or a screen reader's review by the
// pointer asks: -1 where none is drawn.
gint OffsetAtPoint(AtkText* text, gint x, gint y, AtkCoordType coords) {
    const Node* node = NodeOf(text);
    const TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr) return -1;
    gint left = 0, top = 0, width = 0, height = 0;
    Place(*node, {0, 0, 0, 0}, &left, &top, &width, &height, coords);  // the client area's origin
    std::size_t position = 0;
    if (!control->PositionAt(x - left, y - top, position)) return -1;
    return CharOffsetOf(*node, position);
}

// ----- AtkEditableText: the control judges every edit as it judges the user's

void SetTextContents(AtkEditableText* text, const gchar* contents) {
    Node* node = NodeOf(text);
    TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr || contents == nullptr) return;
    toolkit::Guarded([&] {
        ReactTo(*control, control->ReplaceText(0, control->Content().size(), contents, TReplace::InPlace));
    });
}

void InsertText(AtkEditableText* text, const gchar* string, gint length, gint* position) {
    Node* node = NodeOf(text);
    TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr || string == nullptr || position == nullptr) return;
    // The length is the client's claim about its string: never read past the string.
    const std::size_t available = std::strlen(string);
    if (length >= 0 && static_cast<std::size_t>(length) > available) return;
    if (!InText(control->Content(), *position)) return;
    const std::string inserted(string, length < 0 ? available : static_cast<std::size_t>(length));
    toolkit::Guarded([&] {
        const std::size_t at = ByteAt(control->Content(), *position);
        const TEditResult result = control->ReplaceText(at, at, inserted, TReplace::InPlace);
        if (!result) {
            ReactTo(*control, result);
            return;
        }
        // After the text as it went in: a field drops the white space around it.
        *position = node->kind == Kind::Field ? CaretOf(*node) : *position + CharCount(inserted);
    });
}

void DeleteText(AtkEditableText* text, gint start, gint end) {
    Node* node = NodeOf(text);
    TTextControl* control = node != nullptr ? TextControlOf(*node) : nullptr;
    if (control == nullptr || !RangeIn(control->Content(), start, end)) return;
    toolkit::Guarded([&] {
        const std::string whole = control->Content();
        ReactTo(*control, control->ReplaceText(ByteAt(whole, start), ByteAt(whole, end), "", TReplace::InPlace));
    });
}

}  // namespace

void InitText(gpointer iface, gpointer) {
    auto* text = static_cast<AtkTextIface*>(iface);
    text->get_text = GetText;
    text->get_character_count = GetCharacterCount;
    text->get_character_at_offset = GetCharacterAtOffset;
    text->get_caret_offset = GetCaretOffset;
    text->set_caret_offset = SetCaretOffset;
    text->get_text_at_offset = GetTextAtOffset;
    text->get_text_before_offset = GetTextBeforeOffset;
    text->get_text_after_offset = GetTextAfterOffset;
    text->get_string_at_offset = GetStringAtOffset;
    text->get_run_attributes = GetRunAttributes;
    text->get_default_attributes = GetDefaultAttributes;
    text->get_n_selections = GetNSelections;
    text->get_selection = GetSelection;
    text->add_selection = AddSelection;
    text->remove_selection = RemoveSelection;
    text->set_selection = SetSelection;
    text->get_character_extents = CharacterExtents;
    text->get_offset_at_point = OffsetAtPoint;
    text->get_range_extents = RangeExtents;
}

void InitEditableText(gpointer iface, gpointer) {
    auto* editable = static_cast<AtkEditableTextIface*>(iface);
    editable->set_text_contents = SetTextContents;
    editable->insert_text = InsertText;
    editable->delete_text = DeleteText;
}

}  // namespace forms::access
