// The push button.
#pragma once

#include <string>

#include "forms/controls/control.h"

namespace forms {

class TButton : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TButton"; }
    bool CanFocus() const override { return true; }
    std::string Caption;
    TNotifyEvent OnClick;
    /// Runs OnClick as a mouse or keyboard click does.
    void Click();
    void CreateNative() override;
};

}  // namespace forms
