// The rules of a masked edit field, kept apart from any toolkit so that they can
// be tested as sequences of keys. Supports masks of digit positions, such as
// "999999999;0; ": '9' takes a digit or stays blank, '0' takes a digit.
#pragma once

#include <cstddef>
#include <string>

#include "forms/rules/frequency_text.h"
#include "forms/rules/message_text.h"

namespace forms {

class TEditMask {
public:
    /// Throws std::invalid_argument for a mask this rule set does not support.
    explicit TEditMask(const std::string& mask = "");

    std::size_t Size() const { return content_.size(); }
    char Blank() const { return blank_; }

    /// All positions, blanks shown as the blank character.
    const std::string& Content() const { return content_; }
    /// The value a program reads: the content without trailing blanks.
    std::string Text() const;
    /// Puts text at the start and blanks the rest. Throws std::invalid_argument
    /// when the text holds anything but digits and blanks or is too long.
    void SetText(const std::string& text);

    std::size_t Caret() const { return caret_; }
    /// The end of the selection that stays put while the caret moves.
    std::size_t Anchor() const { return anchor_; }
    std::size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool HasSelection() const { return caret_ != anchor_; }
    std::string SelectedText() const;
    /// What copying the selection gives: its digits with the blanks between them
    /// as spaces, without the blanks after the last digit; empty when the
    /// selection holds no digit, so that copying it leaves the clipboard alone.
    std::string CopiedText() const;

    /// Moves the caret to position (clamped); extend keeps the selection anchor.
    void MoveCaret(std::size_t position, bool extend = false);
    /// Selects every position up to the last digit, where End goes: the blanks
    /// after it show nothing, and an all-blank field has nothing to select.
    void SelectAll();
    /// Where End puts the caret: after the last non-blank position, so that a
    /// digit typed there is appended.
    std::size_t EndPosition() const;
    /// Where a click (or drag) at a position boundary puts the caret: the blanks
    /// after the last digit are invisible, so there it acts like End.
    std::size_t ClickPosition(std::size_t position) const;
    /// Ctrl+Right: the end of the run of digits at or after a position, never
    /// further than End goes.
    std::size_t NextRunEnd(std::size_t position) const;
    /// Ctrl+Left: the start of the run of digits before a position.
    std::size_t PreviousRunStart(std::size_t position) const;
    /// Selects the run of digits (or of blanks) around a position, as a double
    /// click selects a word.
    void SelectRunAt(std::size_t position);

    // Editing; each returns false when it refused the key and changed nothing.
    bool Type(char c);
    bool Backspace();
    bool Delete();
    /// Overwrites from the selection start or caret. White space and line breaks
    /// around the text are dropped first; refused whole when what is left holds
    /// anything but digits or does not fit.
    /// Digits of other scripts count as the digits they are.
    /// Text that is not a run of digits but reads as one frequency in the number
    /// format (frequency_text.h) replaces the whole content with its hertz
    /// instead, the caret after the last digit; refused whole when that is not
    /// a whole number of hertz or does not fit in the positions.
    bool Paste(const std::string& text);
    /// The number format a pasted frequency is read in.
    void SetNumberFormat(const TNumberFormat& format) { format_ = format; }
    /// Why the last edit that was refused was refused; forgotten on request, so
    /// that an edit refused without a word (Backspace at the start) has none.
    const TRefusal& Refusal() const { return refusal_; }
    void ForgetRefusal() { refusal_ = {}; }
    /// Types UTF-8 text as its keys would, one character after another (an input
    /// method commits several at once): digits of any script the field knows are
    /// typed, anything else is refused. False when any character was refused.
    bool TypeText(const std::string& text);
    /// Ctrl+Backspace: blanks the selection, else the run of digits (and the
    /// blanks) back to where Ctrl+Left goes, moving the caret there.
    bool DeleteRunBefore();
    /// Ctrl+Delete: blanks the selection, else from the caret to where
    /// Ctrl+Right goes; the caret stays.
    bool DeleteRunAfter();
    /// Ctrl+U: blanks everything before the caret, as a line editor does.
    bool DeleteToStart();

    /// One level of undo, as desktop edit fields have: brings back the content
    /// and selection before the last change; undoing again redoes it.
    bool CanUndo() const { return hasUndo_; }
    bool Undo();

    /// Focus arrives: remember the content for Escape.
    void KeepForEscape();
    /// Escape: the content held when the field last received the focus.
    bool Restore();

private:
    struct Snapshot {
        std::string content;
        std::size_t caret = 0;
        std::size_t anchor = 0;
    };
    Snapshot Save() const { return {content_, caret_, anchor_}; }
    /// An accepted edit: keeps before as the undo step when the content changed
    /// since it was saved. Returns true, what an accepted edit returns.
    bool Commit(const Snapshot& before);
    void BlankSelection();
    /// Blanks from..to and puts the caret at from; false when nothing there
    /// holds a digit.
    bool BlankRange(std::size_t from, std::size_t to);
    /// Notes why an edit is refused; returns false, what a refused edit returns.
    bool Refuse(TRefusal refusal);

    std::string content_;
    std::string focusContent_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    char blank_ = ' ';
    Snapshot undo_;
    bool hasUndo_ = false;
    TNumberFormat format_;
    TRefusal refusal_;
};

}  // namespace forms
