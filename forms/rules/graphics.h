// The colours and fonts that forms and controls are drawn with, as descriptions
// name them.
#pragma once

#include <algorithm>
#include <string>

namespace forms {

/// The palette is fixed: the system colours (clBtnFace to clInfoText) are those
/// of the classic desktop scheme the forms were designed in, whatever the
/// desktop's theme, and the others are the plain colours their names say.
enum class TColor {
    clBtnFace, clBtnShadow, clBtnHighlight, clBtnText, clWindow, clWindowText, clHighlight,
    clHighlightText, clGrayText, clInfoBk, clInfoText,
    clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed,
    clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite,
};

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;  ///< negative: character height in pixels; positive: cell height
    TColor Color = TColor::clWindowText;
    bool Bold = false;
    bool Italic = false;
};

/// A rectangle in pixels: on screen, or in a form's client area.
struct TRect {
    int Left;
    int Top;
    int Width;
    int Height;
    bool Empty() const { return Width <= 0 || Height <= 0; }
};

/// The part of a that lies in b; empty (no width or no height) when none does.
inline TRect Intersection(const TRect& a, const TRect& b) {
    const int left = std::max(a.Left, b.Left), top = std::max(a.Top, b.Top);
    const int right = std::min(a.Left + a.Width, b.Left + b.Width);
    const int bottom = std::min(a.Top + a.Height, b.Top + b.Height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace forms
