// Internal to the class library: what the controls' rooms share. The toolkit
// widget behind a control and how a control gets it, colours, and text drawn
// verbatim. Names the toolkit's
// widget type only by declaration; the rooms' .cpp files bring the toolkit.
#pragma once

#include <memory>
#include <string>

#include "forms/toolkit/toolkit.h"

class Fl_Widget;

namespace forms {

struct TNativeWidget {
    Fl_Widget* widget = nullptr;  // owned by the form's window
};

/// The control's widget as its room's widget class W; null while it has none.
template <class W, class C>
W* WidgetOf(const C& control) {
    return control.NativeWidget() ? static_cast<W*>(control.NativeWidget()->widget) : nullptr;
}

/// Gives a control its widget W, built inside the form's window (the toolkit's
/// current group), which owns it.
template <class W, class C>
void Attach(C& control, std::unique_ptr<TNativeWidget>& native) {
    native = std::make_unique<TNativeWidget>();
    native->widget = new W(control);
}

/// A palette colour as the toolkit's colour value.
inline unsigned ToFl(TColor color) { return toolkit::Color(color); }

/// Draws text verbatim, with the toolkit's '@' symbols and '&' shortcuts off;
/// align is the toolkit's alignment.
void DrawText(const std::string& text, int x, int y, int w, int h, unsigned align);

/// How wide UTF-8 text is in a font, each character in the face that has it
/// (toolkit::FaceFor).
int FacedWidth(const std::string& text, const TFont& font);
/// Draws such text at x on a baseline, in the current colour; its width.
int DrawFaced(const std::string& text, const TFont& font, int x, int baseline);

/// Where what an input method composes is drawn: left at x, on a row from top
/// of height, text on baseline.
struct TCompositionPlace {
    int x, top, height, baseline;
};
/// Draws a composition (UTF-8, with its caret at a byte offset) over what is
/// there, on the window's colour in the font's: underlined, the caret a line.
void DrawComposition(const std::string& text, std::size_t caret, const TFont& font, const TCompositionPlace& place);

}  // namespace forms
