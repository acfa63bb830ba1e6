// Where the error box and its parts are drawn, as the accessibility bus tells
// them: shared by the class library and its accessibility module.
#pragma once

#include <functional>

#include "forms/rules/graphics.h"

namespace forms::access {

/// The box on screen, asked whenever it is wanted (the user may move it), and
/// its message and button inside it.
struct TAlertPlace {
    std::function<TRect()> box;
    TRect message{0, 0, 0, 0};
    TRect button{0, 0, 0, 0};
};

}  // namespace forms::access
