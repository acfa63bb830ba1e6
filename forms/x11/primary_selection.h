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

/// Looks at an X event (an XEvent) for the loss of the primary selection; 0, so
/// that the toolkit handles the event as well. Installed as a system handler on
/// the first offer, and called by whoever hands events to the toolkit past
/// those handlers.
int NoticePrimaryLoss(void* event, void*);

}  // namespace forms::native
