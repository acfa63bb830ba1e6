// What the text controls (the masked edit field and the memo) offer every client
// that is not the keyboard, a screen reader above all: their text, caret and
// selection, edits, and where each character is on the form.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "forms/controls/control.h"

namespace forms {

/// Positions are byte offsets into Content(). Every change made through these,
/// as by the keyboard, reaches the control's listener.
class TTextControl : public TControl {
public:
    using TControl::TControl;

    /// The whole text as shown: every position of a field, blanks included; the
    /// memo's text with its line breaks.
    virtual std::string Content() const = 0;
    /// The bytes from..to of Content() (clamped), and its size, without the
    /// whole text: what a change costs must not grow with the text.
    virtual std::string ContentRange(std::size_t from, std::size_t to) const {
        const std::string text = Content();
        from = from < text.size() ? from : text.size();
        return text.substr(from, to > from ? to - from : 0);
    }
    virtual std::size_t ContentSize() const { return Content().size(); }
    virtual std::size_t Caret() const = 0;
    /// The selected bytes from..to; false, with both the caret, when none are.
    virtual bool Selection(std::size_t& from, std::size_t& to) const = 0;
    /// Moves the caret (clamped to the text) and clears the selection.
    virtual void SetCaret(std::size_t position) = 0;
    /// Selects from..to (clamped); the caret goes to the end.
    virtual void Select(std::size_t from, std::size_t to) = 0;
    /// What copying the selection gives; empty when there is nothing to copy,
    /// and then copying leaves the clipboard as it was.
    virtual std::string CopiedText() const {
        std::size_t from = 0, to = 0;
        return Selection(from, to) ? Content().substr(from, to - from) : std::string();
    }
    /// Whether there is anything to select.
    virtual bool HasText() const { return !Content().empty(); }
    /// Replaces the bytes from..to as the user's edit would, one that can be
    /// undone; false, changing nothing, when the control's rules refuse it.
    virtual bool ReplaceText(std::size_t from, std::size_t to, const std::string& text) = 0;
    /// Where the character at position is drawn, in the form's client
    /// coordinates; the control's own bounds while it has no widget.
    virtual TRect CharacterBounds(std::size_t position) const = 0;
    bool CaretPlace(TRect& caret) const override {
        caret = CharacterBounds(Caret());
        return true;
    }
    /// The position of the character drawn at a point of the form's client
    /// area; false when no character is drawn there.
    virtual bool PositionAt(int x, int y, std::size_t& position) const = 0;
    /// Where the shown line that holds position begins.
    virtual std::size_t LineStartOf(std::size_t position) const {
        const std::string text = ContentRange(0, position);
        const std::size_t at = text.rfind('\n');
        return at == std::string::npos ? 0 : at + 1;
    }
    /// Where each shown line after the one that begins at from begins, up to
    /// to: after every line break, and where a line wraps. Costs what the bytes
    /// from..to cost, not the whole text.
    virtual std::vector<std::size_t> LineStarts(std::size_t from, std::size_t to) const {
        const std::string text = ContentRange(from, to);
        std::vector<std::size_t> starts;
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            starts.push_back(from + at + 1);
        }
        return starts;
    }

protected:
    /// Tells the listener whether the caret or the selection moved since it last
    /// heard, whichever client moved them; true when the selection did.
    bool ReportCaretAndSelection() {
        std::size_t from = 0, to = 0;
        if (!Selection(from, to)) from = to = 0;
        const std::size_t caret = Caret();
        const bool caretMoved = caret != toldCaret_;
        const bool selectionChanged = from != toldFrom_ || to != toldTo_;
        toldCaret_ = caret;
        toldFrom_ = from;
        toldTo_ = to;
        if (TControlListener* listener = Listener()) {
            if (caretMoved) listener->CaretMoved(*this);
            if (selectionChanged) listener->SelectionChanged(*this);
        }
        return selectionChanged;
    }

private:
    // What the listener was last told: the caret, and the selection (0..0 for none).
    std::size_t toldCaret_ = 0;
    std::size_t toldFrom_ = 0;
    std::size_t toldTo_ = 0;
};

}  // namespace forms
