// Which label stands for a control: the name a screen reader says for it. Pure
// geometry on the places of the form's labels and bevels.
#pragma once

#include <vector>

#include "forms/rules/graphics.h"

namespace forms {

/// What a place on the form holds, as far as the label-for rule cares.
enum class TPlaceKind { Other, Label, Bevel };

struct TPlace {
    TRect bounds;
    TPlaceKind kind;
};

/// Of the places, the index of the nearest label above a control at bounds that
/// overlaps it sideways, inside the smallest bevel around it; -1 when there is none.
int LabelPlaceFor(const std::vector<TPlace>& places, const TRect& control);

}  // namespace forms
