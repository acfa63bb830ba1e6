// A form scaled to the screen's resolution as it is created (the figures'
// arithmetic is in rules/scaling.h).
#pragma once

namespace forms {

class TForm;

/// Scales the form's client size and every control's place, size, item height
/// and font height from form.PixelsPerInch to screenPixelsPerInch. The form's
/// screen position stays as designed.
void ScaleForm(TForm& form, int screenPixelsPerInch);

}  // namespace forms
