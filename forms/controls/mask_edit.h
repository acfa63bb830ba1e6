// The masked edit field: a control around the mask rules (mask_rules.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "forms/rules/mask_rules.h"
#include "forms/controls/text_control.h"

namespace forms {

class TMaskEdit : public TTextControl {
public:
    using TTextControl::TTextControl;
    const char* ClassName() const override { return "TMaskEdit"; }
    bool CanFocus() const override { return true; }

    /// Blanks the field. Throws std::invalid_argument for an unsupported mask.
    void SetEditMask(const std::string& mask);
    const std::string& EditMask() const { return editMask_; }
    /// 0 or the number of mask positions. Throws std::invalid_argument otherwise.
    void SetMaxLength(int length);
    int MaxLength() const { return maxLength_; }
    /// The content without trailing blanks.
    std::string Text() const { return mask_.Text(); }
    void SetText(const std::string& text);

    const TEditMask& Mask() const { return mask_; }
    /// Every change of the rules' state goes through here, from whichever client:
    /// the widget redraws and the listener hears what changed. Returns what the
    /// change returns: false when the rules refused it.
    bool Edit(const std::function<bool(TEditMask&)>& change);
    /// Entered by the keyboard, the field selects its whole content.
    void TabbedInto() override;
    void CreateNative() override;

    std::string Content() const override { return mask_.Content(); }
    /// The selection's digits, without the blanks after the last one.
    std::string CopiedText() const override { return mask_.CopiedText(); }
    bool HasText() const override { return mask_.EndPosition() > 0; }
    std::size_t Caret() const override { return mask_.Caret(); }
    bool Selection(std::size_t& from, std::size_t& to) const override;
    void SetCaret(std::size_t position) override;
    void Select(std::size_t from, std::size_t to) override;
    /// Selects from..to and types the text over it as a paste does; in place,
    /// an empty text blanks the selection (an empty range and text change
    /// nothing). Either way the caret goes where the rules put it.
    TEditResult ReplaceText(std::size_t from, std::size_t to, const std::string& text, TReplace how) override;

private:
    const TTextView* View() const override;
    void ComposingChanged() override;
    /// Shows the rules' state and tells the listener what differs from what it
    /// was last told.
    void Changed();

    std::string editMask_;
    int maxLength_ = 0;
    TEditMask mask_;
    std::string toldContent_;  // what the listener was last told
};

}  // namespace forms
