// Which label stands for a control on its form: the rule of rules/labelling.h
// applied to the form's controls.
#pragma once

#include <memory>
#include <vector>

#include "forms/controls/control.h"
#include "forms/controls/static_controls.h"

namespace forms {

/// The nearest label above the control that overlaps it sideways, inside the
/// smallest bevel around the control; null when there is none.
const TLabel* LabelFor(const std::vector<std::unique_ptr<TControl>>& controls, const TControl& control);

}  // namespace forms
