// What the controls' rooms share; see native_control.h.
#include "forms/controls/native_control.h"

#include <FL/fl_draw.H>

namespace forms {

void DrawText(const std::string& text, int x, int y, int w, int h, unsigned align) {
    fl_draw(text.c_str(), x, y, w, h, static_cast<Fl_Align>(align), nullptr, 0);
}

}  // namespace forms
