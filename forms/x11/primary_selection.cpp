// The primary selection as the text controls offer it; see primary_selection.h.
#define FL_INTERNALS
#include "forms/x11/primary_selection.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <utility>

#include "forms/toolkit/toolkit.h"
#include "forms/x11/x_selection.h"

namespace forms::native {

namespace {

const void* owner = nullptr;
std::function<void()> whenLost;

}  // namespace

// The server tells the toolkit's selection window that another program owns
// the primary selection now; the toolkit goes on to forget its own copy.
int NoticePrimaryLoss(void* event, void*) {
    const auto& clear = static_cast<XEvent*>(event)->xselectionclear;
    if (clear.type != SelectionClear || clear.selection != XA_PRIMARY || clear.window != fl_message_window) return 0;
    if (owner != nullptr) {
        const std::function<void()> lost = std::exchange(whenLost, nullptr);
        owner = nullptr;
        if (lost) toolkit::Guarded(lost);
    }
    return 0;
}

void OfferPrimary(const std::string& text, const void* by, std::function<void()> lost) {
    static const bool watching = [] {
        Fl::add_system_handler(NoticePrimaryLoss, nullptr);
        return true;
    }();
    (void)watching;
    OfferSelection(text, false);
    owner = by;
    whenLost = std::move(lost);
}

void ForgetPrimaryOwner(const void* by) {
    if (owner != by) return;
    owner = nullptr;
    whenLost = nullptr;
}

}  // namespace forms::native
