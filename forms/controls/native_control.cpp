// What the controls' rooms share; see native_control.h.
#include "forms/controls/native_control.h"

#include <FL/fl_draw.H>

#include <algorithm>

#include "forms/rules/utf8.h"

namespace forms {

// Draws and measures UTF-8 text through the toolkit, in one box or along a baseline. ForEachRun
// cuts a text wherever the face changes, and FacedWidth and DrawFaced both walk those runs, so a
// measured width matches what is drawn. DrawComposition builds on the two to paint a composition
// and its caret. The toolkit's current font is left at the last face used, so callers set their
// own before drawing on.
void DrawText(const std::string& text, int x, int y, int w, int h, unsigned align) {
    fl_draw(text.c_str(), x, y, w, h, static_cast<Fl_Align>(align), nullptr, 0);
}

namespace {

// Each run of characters drawn in one face: told its bytes and its face.
template <class Run>
void ForEachRun(const std::string& text, const TFont& font, const Run& run) {
    std::size_t start = 0;
    TFont face = font;
    for (std::size_t at = 0; at < text.size(); at = Utf8Next(text, at)) {
        const TFont next = toolkit::FaceFor(font, Utf8At(text, at));
        // Only the face's name decides where a run ends.
        if (next.Name == face.Name) continue;
        // Nothing is pending when the very first character already needs another face, so no empty
        // run is reported.
        if (at > start) run(text.substr(start, at - start), face);
        start = at;
        face = next;
    }
    if (text.size() > start) run(text.substr(start), face);
}

}  // namespace

int FacedWidth(const std::string& text, const TFont& font) {
    double width = 0;
    ForEachRun(text, font, [&](const std::string& piece, const TFont& face) {
        toolkit::UseFont(face);
        width += fl_width(piece.c_str(), static_cast<int>(piece.size()));
    });
    return static_cast<int>(width + 0.5);
}

int DrawFaced(const std::string& text, const TFont& font, int x, int baseline) {
    double width = 0;
    ForEachRun(text, font, [&](const std::string& piece, const TFont& face) {
        toolkit::UseFont(face);
        // The width stays fractional and is rounded only for placing, so errors do not add up: two
        // runs of 10.4 start at x and x + 10 and return 21, where rounding each would give 20.
        fl_draw(piece.c_str(), static_cast<int>(piece.size()), x + static_cast<int>(width + 0.5), baseline);
        width += fl_width(piece.c_str(), static_cast<int>(piece.size()));
    });
    return static_cast<int>(width + 0.5);
}

void DrawComposition(const std::string& text, std::size_t caret, const TFont& font, const TCompositionPlace& place) {
    const int width = FacedWidth(text, font);
    const int caretX = place.x + FacedWidth(text.substr(0, std::min(caret, text.size())), font);
    fl_color(ToFl(TColor::clWindow));
    // One pixel wider than the text, because a caret at its end stands at place.x + width.
    fl_rectf(place.x, place.top, width + 1, place.height);
    fl_color(ToFl(font.Color));
    DrawFaced(text, font, place.x, place.baseline);
    // Kept within the row: with top 10, height 16 and baseline 24, the line goes at 25, not 26.
    const int underline = std::min(place.baseline + 2, place.top + place.height - 1);
    fl_xyline(place.x, underline, place.x + width - 1);
    fl_yxline(caretX, place.top + 1, place.top + place.height - 2);
}

}  // namespace forms
