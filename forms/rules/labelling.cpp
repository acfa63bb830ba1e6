// The label-for rule; see labelling.h.
#include "forms/rules/labelling.h"

namespace forms {

namespace {

// A label may reach this far into the control below it and still stand above it.
constexpr int kOverlap = 4;

bool Inside(const TRect& outer, const TRect& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Left + inner.Width <= outer.Left + outer.Width &&
           inner.Top + inner.Height <= outer.Top + outer.Height;
}

}  // namespace

int LabelPlaceFor(const std::vector<TPlace>& places, const TRect& control) {
    const TRect* bevel = nullptr;
    for (const TPlace& place : places) {
        if (place.kind == TPlaceKind::Bevel && Inside(place.bounds, control) &&
            (bevel == nullptr || place.bounds.Width * place.bounds.Height < bevel->Width * bevel->Height)) {
            bevel = &place.bounds;
        }
    }
    int best = -1;
    for (int index = 0; index < static_cast<int>(places.size()); ++index) {
        const TRect& label = places[index].bounds;
        if (places[index].kind != TPlaceKind::Label || label.Top + label.Height > control.Top + kOverlap) continue;
        if (label.Left >= control.Left + control.Width || control.Left >= label.Left + label.Width) continue;
        if (bevel != nullptr && !Inside(*bevel, label)) continue;
        if (best < 0 || label.Top > places[best].bounds.Top) best = index;
    }
    return best;
}

}  // namespace forms
