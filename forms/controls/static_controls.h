// The controls that only show something: the bevel and the label.
#pragma once

#include <string>

#include "forms/controls/control.h"

namespace forms {

enum class TBevelShape { bsBox, bsFrame };
enum class TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TBevel"; }
    TBevelShape Shape = TBevelShape::bsBox;
    TBevelStyle Style = TBevelStyle::bsLowered;
    void CreateNative() override;
};

class TLabel : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TLabel"; }
    std::string Caption;  ///< shown verbatim, no shortcut or symbol codes
    void CreateNative() override;
};

}  // namespace forms
