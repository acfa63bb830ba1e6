// Internal to the class library: the toolkit widget behind a control, for the
// library's own toolkit code. Names the toolkit's widget type only by declaration.
#pragma once

#include "forms/controls.h"

class Fl_Widget;

namespace forms {

struct TControl::Native {
    Fl_Widget* widget = nullptr;  // owned by the form's window
};

}  // namespace forms
