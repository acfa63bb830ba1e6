// The memo: a multi-line text area.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "forms/controls/text_control.h"
#include "forms/rules/memo_text.h"

namespace forms {

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

/// The memo's text, caret, selection and undo live in its model (memo_text.h),
/// before the form is shown as after; the widget draws the model and edits
/// through it. Whichever client changes them, the control tells its listener.
class TMemo : public TTextControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    const char* ClassName() const override { return "TMemo"; }
    bool CanFocus() const override { return true; }

    TStrings& Lines();
    const TStrings& Lines() const;
    /// The whole text as it stands, line breaks included.
    std::string Text() const;
    TScrollStyle ScrollBars = TScrollStyle::ssNone;
    /// The widest lines the program will write, each to be shown whole on one
    /// row: where the memo's face cannot, the widget takes its narrow variant.
    /// Read when the form is shown.
    std::vector<std::string> WidestLines;
    void CreateNative() override;

    std::string Content() const override { return Text(); }
    std::string ContentRange(std::size_t from, std::size_t to) const override;
    std::size_t ContentSize() const override;
    /// Before the form is shown: 0, with nothing selected.
    std::size_t Caret() const override;
    bool Selection(std::size_t& from, std::size_t& to) const override;
    void SetCaret(std::size_t position) override;
    void Select(std::size_t from, std::size_t to) override;
    /// Refused, changing nothing, when the memo cannot take the text whole by
    /// its rules (memo_rules.h: its limit, UTF-8, no NUL), before the form is
    /// shown as after.
    TEditResult ReplaceText(std::size_t from, std::size_t to, const std::string& text, TReplace how) override;
    /// The selected text; nothing before the form is shown.
    std::string CopiedText() const override;
    /// As the widget wraps the lines, once the form is shown.
    std::size_t LineStartOf(std::size_t position) const override;
    std::vector<std::size_t> LineStarts(std::size_t from, std::size_t to) const override;

    /// The text as the user edits it; the widget's, to draw and edit through.
    TMemoText& Model() { return text_; }
    /// Called by the widget after every event and selection change: tells the
    /// listener whether the caret or the selection moved since it last heard.
    void Changed();

private:
    class LineList;
    const TTextView* View() const override;
    void ComposingChanged() override;
    // The widget shows a change of the text and the listener hears it.
    void TextChanged(const TTextChange& change);
    // The widget shows the model's caret and selection, and the listener hears of them.
    void ModelMoved();

    TMemoText text_;
    bool wholeSet_ = false;  // the program sets all of the text
    std::unique_ptr<LineList> lines_;
};

}  // namespace forms
