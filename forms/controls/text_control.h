// What the text controls (the masked edit field and the memo) offer every client
// that is not the keyboard, a screen reader above all: their text, caret and
// selection, edits, and where each character is on the form.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "forms/controls/control.h"
#include "forms/rules/edit_result.h"

namespace forms {

/// How an edit from outside the keyboard goes in. As a paste (the clipboard,
/// the primary selection at the pointer, a drop): the text in place of the
/// bytes as if typed there, the caret after it; an empty text is a paste of
/// nothing. In place, as a screen reader edits: the memo's caret and selection
/// keep their places around the change, and an empty text deletes.
enum class TReplace { AsPaste, InPlace };

/// What a text control's widget tells of where it draws: positions as in
/// TTextControl, points in the form's client coordinates.
class TTextView {
public:
    virtual ~TTextView() = default;
    virtual TRect CharacterBounds(std::size_t position) const = 0;
    virtual bool CharacterAt(int x, int y, std::size_t& position) const = 0;
};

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
    /// Replaces the bytes from..to (clamped) as the user's edit would, one that
    /// can be undone: the one way in for every edit from outside the keyboard,
    /// a paste, a drop or a screen reader's, judged by the control's rules as
    /// typing is. Says what became of it; refused, or too large for the memory
    /// there is, nothing changes, the caret and selection included. Reacting
    /// to a refusal is the caller's (text_commands.h: ReactTo).
    virtual TEditResult ReplaceText(std::size_t from, std::size_t to, const std::string& text, TReplace how) = 0;
    /// Where the character at position is drawn, in the form's client
    /// coordinates; the control's own bounds while it has no widget.
    TRect CharacterBounds(std::size_t position) const {
        const TTextView* view = View();
        return view != nullptr ? view->CharacterBounds(position) : Bounds();
    }
    bool CaretPlace(TRect& caret) const override {
        caret = CharacterBounds(Caret());
        return true;
    }
    void SetComposing(const std::string& text, std::size_t caret) override {
        caret = std::min(caret, text.size());
        if (text == composing_ && caret == composingCaret_) return;
        composing_ = text;
        composingCaret_ = caret;
        ComposingChanged();
    }
    /// What an input method is composing at the caret, and the caret within it.
    const std::string& Composing() const { return composing_; }
    std::size_t ComposingCaret() const { return composingCaret_; }
    /// The position of the character drawn at a point of the form's client
    /// area; false when no character is drawn there.
    bool PositionAt(int x, int y, std::size_t& position) const {
        const TTextView* view = View();
        return view != nullptr && view->CharacterAt(x, y, position);
    }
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
    /// The widget, while the control has one.
    virtual const TTextView* View() const = 0;
    /// The widget shows the composition as it now is.
    virtual void ComposingChanged() = 0;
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
    std::string composing_;
    std::size_t composingCaret_ = 0;
    // What the listener was last told: the caret, and the selection (0..0 for none).
    std::size_t toldCaret_ = 0;
    std::size_t toldFrom_ = 0;
    std::size_t toldTo_ = 0;
};

}  // namespace forms
