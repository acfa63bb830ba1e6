// The masked edit field: a control around the mask rules (mask_rules.h).
#pragma once

#include <string>

#include "forms/control.h"
#include "forms/mask_rules.h"

namespace forms {

class TMaskEdit : public TControl {
public:
    using TControl::TControl;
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

    TEditMask& Mask() { return mask_; }
    const TEditMask& Mask() const { return mask_; }
    /// Entered by the keyboard, the field selects its whole content.
    void TabbedInto() override;
    void CreateNative() override;
    /// Shows the rules' content and caret in the widget.
    void Changed();

private:
    std::string editMask_;
    int maxLength_ = 0;
    TEditMask mask_;
};

}  // namespace forms
