// The memo's text as the user edits it, apart from any toolkit: the text, the
// caret and the selection, the one step the user can undo, and the rules every
// change is judged by (memo_rules.h). The widget draws it and turns keys and
// clicks into calls on it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "forms/rules/edit_result.h"
#include "forms/rules/memo_rules.h"

namespace forms {

/// One change of the text: at position, deleted gave way to inserted.
struct TTextChange {
    std::size_t position;
    std::string deleted;
    std::string inserted;
};

/// Positions are byte offsets into the text, which is always well-formed UTF-8
/// without a NUL and within the limit. The selection runs from the anchor to
/// the caret; none when they are one.
class TMemoText {
public:
    /// Whether memory can hold text of size bytes growing by adding more; asked
    /// before every change that adds text.
    using TRoomCheck = std::function<bool(std::size_t size, std::size_t adding)>;
    /// Told every change of the text, whoever made it, once it is made.
    using TChangeListener = std::function<void(const TTextChange&)>;

    void SetLimit(std::size_t limit) { limit_ = limit; }
    std::size_t Limit() const { return limit_; }
    /// The memo's name, for the note that it is full.
    void SetName(std::string name) { name_ = std::move(name); }
    void SetRoomCheck(TRoomCheck check) { room_ = std::move(check); }
    void SetChangeListener(TChangeListener listener) { listener_ = std::move(listener); }

    const std::string& Text() const { return text_; }
    std::size_t Size() const { return text_.size(); }
    std::size_t Caret() const { return caret_; }
    std::size_t Anchor() const { return anchor_; }
    bool HasSelection() const { return caret_ != anchor_; }
    std::size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    std::string Selected() const { return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

    // ----- the program's lines: no step the user can undo, and the end of the one there was

    /// All of the text. Throws std::length_error past the limit and
    /// std::runtime_error where memory is short.
    void ProgramSet(std::string_view text);
    /// Adds text at the end, the caret after it. Throws as ProgramSet does.
    void ProgramAppend(std::string_view text);

    // ----- the user's edits: each judged whole, changing nothing unless taken

    /// The bytes from..to (clamped) give way to text, as a screen reader's edit:
    /// the caret and the selection keep their places in the text around it.
    TEditResult Replace(std::size_t from, std::size_t to, std::string_view text);
    /// What is typed or pasted: in place of the selection, the caret after it.
    /// Overstriking, it takes the place of as many characters after the caret,
    /// within the line.
    TEditResult Type(std::string_view text, bool overstrike = false);
    /// A paste in place of the bytes from..to (clamped), as typed there: the
    /// clipboard over the selection, or a drop and the primary selection at
    /// the pointer (an empty range there, beside the selection rather than
    /// over it). Refused, the caret and the selection stay as they were.
    TEditResult Paste(std::size_t from, std::size_t to, std::string_view text);
    /// Deletes the selection; false when nothing is selected.
    bool DeleteSelection();
    /// Backspace and Delete: the selection, or the character before or after
    /// the caret; at either end of the text nothing.
    void Backspace();
    void DeleteForward();
    /// Ctrl+Backspace, Ctrl+Delete: the selection, or from the caret back to
    /// the start of a word or on to its end; false when there is nothing there.
    bool DeleteWord(bool before);
    /// Ctrl+U: the selection, or from the start of the caret's line to the
    /// caret; false when the caret is at the line's start.
    bool DeleteToLineStart();
    /// Takes the last step back; taken back again, it is done again. False
    /// when there is none.
    bool Undo();
    bool CanUndo() const { return undo_.valid; }

    // ----- the caret and the selection

    /// The caret to position (clamped), the selection's other end at anchor.
    void Select(std::size_t anchor, std::size_t caret);
    void SetCaret(std::size_t position) { Select(position, position); }
    void SelectAll() { Select(0, text_.size()); }
    /// Ctrl+Left and Ctrl+Right, with Shift keeping the selection's other end.
    void MoveByWord(bool forward, bool extend);
    /// Where Ctrl+Right (forward) or Ctrl+Left goes from position, by the one
    /// word rule (word_rules.h).
    std::size_t WordMove(std::size_t from, bool forward) const;

private:
    // Judges text in place of replaced bytes: the rules, then memory.
    TEditResult Judge(std::string_view text, std::size_t replaced) const;
    // Applies a change judged already, keeping the undo step when undoable,
    // and tells the listener.
    void Change(std::size_t from, std::size_t to, std::string_view text, bool undoable);
    void CheckProgramText(std::size_t replaced, std::size_t adding) const;

    // The step Undo takes back, kept as the toolkit's editors keep theirs: the
    // inserted run before at (inserted bytes), and the cut text (the first cut
    // bytes of saved) that stood there; typing on or deleting on grows it.
    struct UndoStep {
        bool valid = false;
        std::size_t at = 0;
        std::size_t inserted = 0;
        std::size_t cut = 0;
        std::size_t yankCut = 0;  // the cut text the insertion replaced
        std::string saved;
    };
    void RecordRemove(std::size_t from, std::size_t to);
    void RecordInsert(std::size_t at, std::size_t length);

    std::string text_;
    std::size_t caret_ = 0, anchor_ = 0;
    std::size_t limit_ = kMemoLimit;
    std::string name_;
    TRoomCheck room_;
    TChangeListener listener_;
    UndoStep undo_;
};

}  // namespace forms
