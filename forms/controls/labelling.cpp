// The label-for rule on a form's controls; see labelling.h.
#include "forms/controls/labelling.h"

#include "forms/rules/labelling.h"

namespace forms {

const TLabel* LabelFor(const std::vector<std::unique_ptr<TControl>>& controls, const TControl& control) {
    std::vector<TPlace> places;
    places.reserve(controls.size());
    for (const auto& other : controls) {
        const TPlaceKind kind = dynamic_cast<const TLabel*>(other.get()) != nullptr   ? TPlaceKind::Label
                                : dynamic_cast<const TBevel*>(other.get()) != nullptr ? TPlaceKind::Bevel
                                                                                      : TPlaceKind::Other;
        places.push_back({other->Bounds(), kind});
    }
    const int found = LabelPlaceFor(places, control.Bounds());
    return found < 0 ? nullptr : static_cast<const TLabel*>(controls[static_cast<std::size_t>(found)].get());
}

}  // namespace forms
