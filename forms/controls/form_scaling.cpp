// Scaling a form and its controls to the screen's resolution; see form_scaling.h.
#include "forms/controls/form_scaling.h"

#include "forms/controls/form.h"
#include "forms/rules/scaling.h"

namespace forms {

void ScaleForm(TForm& form, int screenPixelsPerInch) {
    const int designed = form.PixelsPerInch;
    if (screenPixelsPerInch == designed) return;
    const auto scale = [&](int& figure) { figure = MulDiv(figure, screenPixelsPerInch, designed); };
    scale(form.ClientWidth);
    scale(form.ClientHeight);
    scale(form.Font.Height);
    for (const auto& control : form.Controls()) control->ScaleFigures(scale);
    form.PixelsPerInch = screenPixelsPerInch;
}

}  // namespace forms
