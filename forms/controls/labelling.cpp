// The label-for rule; see labelling.h.
#include "forms/controls/labelling.h"

namespace forms {

namespace {

// A label may reach this far into the control below it and still stand above it.
constexpr int kOverlap = 4;

bool Inside(const TControl& outer, const TControl& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Left + inner.Width <= outer.Left + outer.Width &&
           inner.Top + inner.Height <= outer.Top + outer.Height;
}

}  // namespace

const TLabel* LabelFor(const std::vector<std::unique_ptr<TControl>>& controls, const TControl& control) {
    const TBevel* bevel = nullptr;
    for (const auto& other : controls) {
        const auto* candidate = dynamic_cast<const TBevel*>(other.get());
        if (candidate != nullptr && Inside(*candidate, control) &&
            (bevel == nullptr || candidate->Width * candidate->Height < bevel->Width * bevel->Height)) {
            bevel = candidate;
        }
    }
    const TLabel* best = nullptr;
    for (const auto& other : controls) {
        const auto* label = dynamic_cast<const TLabel*>(other.get());
        if (label == nullptr || label->Top + label->Height > control.Top + kOverlap) continue;
        if (label->Left >= control.Left + control.Width || control.Left >= label->Left + label->Width) continue;
        if (bevel != nullptr && !Inside(*bevel, *label)) continue;
        if (best == nullptr || label->Top > best->Top) best = label;
    }
    return best;
}

}  // namespace forms
