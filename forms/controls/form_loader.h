// Builds a form from its description: reads the text into a tree, creates each
// control from a registry of classes, sets properties by name, binds events to
// the form's handlers and components to its fields. Every fault names its line
// and component path; properties that depend on others are applied last.
#pragma once

#include <string_view>

#include "forms/controls/controls.h"
#include "forms/controls/form.h"

namespace forms {

/// Loads form.Description(). Throws TFormError.
void LoadForm(TForm& form);
/// Loads the given text instead of the form's own description. Throws TFormError.
void LoadForm(TForm& form, std::string_view description);

}  // namespace forms
