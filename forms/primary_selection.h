// Internal to the class library: the primary selection as the text controls
// offer it. What a control highlights is the primary selection, the X habit;
// when another program takes it, the control that offered it drops its
// highlight, so that a middle click pastes the other program's text where the
// pointer is and nothing of ours is replaced.
#pragma once

#include <functional>
#include <string>

namespace forms::native {

/// Makes text the primary selection on behalf of owner (a widget), which lost
/// is called for once another program takes the primary selection.
void OfferPrimary(const std::string& text, const void* owner, std::function<void()> lost);
/// The owner goes: it is not called any more.
void ForgetPrimaryOwner(const void* owner);

}  // namespace forms::native
