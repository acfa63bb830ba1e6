// The form's toolkit window: builds the controls' widgets in description order,
// applies the border style's hints, and owns keyboard navigation by tab order.
#include "forms/form.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>

#include "forms/native_window.h"
#include "forms/toolkit.h"

namespace forms {

namespace native {

namespace {

// Window-manager hints of a dialog: its window type, and a frame with a title and
// close button but no minimise or maximise.
void MarkAsDialog(Display* display, Window xid) {
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, xid, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    constexpr long kFunctions = 1L << 0, kDecorations = 1L << 1;
    constexpr long kFuncMove = 1L << 2, kFuncClose = 1L << 5;
    constexpr long kDecorBorder = 1L << 1, kDecorTitle = 1L << 3, kDecorMenu = 1L << 4;
    const long motif[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose,
                           kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, xid, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
}

}  // namespace

void ShowWindow(Fl_Window& window, bool dialog) {
    if (!dialog || window.shown()) {
        window.show();
        return;
    }
    // The toolkit creates and maps the window in one call, so the hints can only
    // follow the map request. Holding the server meanwhile keeps the window
    // manager from reading the window's properties until they are all set.
    fl_open_display();
    XGrabServer(fl_display);
    window.show();
    if (const Window xid = fl_xid(&window)) MarkAsDialog(fl_display, xid);
    XUngrabServer(fl_display);
    XFlush(fl_display);
}

void FocusWindow(Fl_Window& window) {
    const Window xid = window.shown() ? fl_xid(&window) : 0;
    if (xid == 0) return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(fl_display, xid, &attributes) && attributes.map_state == IsViewable) {
        XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
    }
}

}  // namespace native

struct TForm::Native {
    class Window;
    Window* window = nullptr;
};

class TForm::Native::Window : public Fl_Double_Window {
public:
    Window(TForm& form)
        : Fl_Double_Window(form.Left, form.Top, form.ClientWidth, form.ClientHeight), form_(form) {
        copy_label(form.Caption.c_str());
        color(static_cast<Fl_Color>(toolkit::Color(form.Color)));
        // Hiding keeps the window object and its widgets, so a later Show can bring the same
        // window back.
        callback([](Fl_Widget* widget, void*) {
            // Escape is the controls' key, not a way to close the window.
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
            widget->hide();
        });
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            switch (event) {
                case FL_KEYBOARD:
                    // Only Tab navigates; arrows and Enter stay with the controls.
                    if (Fl::event_key() == FL_Tab && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
                        form_.SelectNext(!(Fl::event_state() & FL_SHIFT));
                        return 1;
                    }
                    // The toolkit offers a key that nobody took again as FL_SHORTCUT, so returning
                    // 0 here still lets shortcuts work while keeping the group's own arrow
                    // navigation out.
                    return 0;
                case FL_SHORTCUT:
                    // A group turns an unused Enter into focus navigation; Enter is not a navigation key here.
                    if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) return 0;
                    return Fl_Double_Window::handle(event);
                case FL_FOCUS: {
                    // The window gets the focus back: give it to the control that had it.
                    if (Fl::focus() != nullptr && Fl::focus() != this && Fl::focus()->inside(this)) return 1;
                    TControl* target = form_.ActiveControl();
                    if (target == nullptr) {
                        const auto order = form_.TabOrderList();
                        if (!order.empty()) target = order.front();
                    }
                    if (target != nullptr) target->SetFocus();
                    return 1;
                }
                default:
                    return Fl_Double_Window::handle(event);
            }
        });
    }

private:
    TForm& form_;
};

TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm() {
    if (native_ && native_->window) {
        // Deleting the window deletes its child widgets too, so each control has to let go of its
        // widget first; the controls themselves live until controls_ is destroyed after this body.
        for (auto& control : controls_) control->DropNative();
        delete native_->window;
    }
}

// Call this before the first Show, the only place where widgets are created. The reference stays
// good as the list grows, since only the owning pointers move.
TControl& TForm::Adopt(std::unique_ptr<TControl> control) {
    controls_.push_back(std::move(control));
    return *controls_.back();
}

std::vector<TControl*> TForm::TabOrderList() const {
    std::vector<TControl*> order;
    for (const auto& control : controls_) {
        if (control->CanFocus() && control->TabOrder >= 0) order.push_back(control.get());
    }
    // Equal tab orders keep the order of adoption: focusable controls with orders 2, 0, -1, 0 come
    // out as the second, fourth and first, the negative one being left out.
    std::stable_sort(order.begin(), order.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder < b->TabOrder; });
    return order;
}

void TForm::SelectNext(bool forward) {
    const auto order = TabOrderList();
    if (order.empty()) return;
    const auto current = std::find_if(order.begin(), order.end(), [](TControl* c) { return c->Focused(); });
    std::size_t index = 0;
    if (current != order.end()) {
        const auto position = static_cast<std::size_t>(current - order.begin());
        // Both directions wrap. With three controls, going back from position 0 gives (0 + 3 - 1)
        // % 3 = 2; adding the size first keeps the unsigned value from dropping below zero.
        index = forward ? (position + 1) % order.size() : (position + order.size() - 1) % order.size();
    } else if (!forward) {
        index = order.size() - 1;
    }
    order[index]->SetFocus();
    order[index]->TabbedInto();
}

void TForm::Show() {
    if (!native_) {
        native_ = std::make_unique<Native>();
        native_->window = new Native::Window(*this);
        for (auto& control : controls_) control->CreateNative();
        native_->window->end();
        const bool fixed = BorderStyle == TBorderStyle::bsDialog || BorderStyle == TBorderStyle::bsSingle ||
                           BorderStyle == TBorderStyle::bsToolWindow;
        if (fixed) {
            native_->window->size_range(ClientWidth, ClientHeight, ClientWidth, ClientHeight);
        } else {
            native_->window->size_range(1, 1);
        }
        if (BorderStyle == TBorderStyle::bsNone) native_->window->border(0);
        if (Position == TPosition::poScreenCenter) {
            native_->window->position((Fl::w() - ClientWidth) / 2, (Fl::h() - ClientHeight) / 2);
        }
    }
    native::ShowWindow(*native_->window, BorderStyle == TBorderStyle::bsDialog);
    const auto order = TabOrderList();
    if (activeControl_ == nullptr && !order.empty()) order.front()->SetFocus();
}

void TForm::Close() {
    if (native_ && native_->window) native_->window->hide();
}

bool TForm::Showing() const { return native_ && native_->window && native_->window->shown(); }

TRect TForm::ClientBounds() const {
    if (Showing()) {
        const Fl_Window& window = *native_->window;
        return {window.x(), window.y(), window.w(), window.h()};
    }
    return {Left, Top, ClientWidth, ClientHeight};
}

void TForm::Activate() {
    if (!Showing()) return;
    native::FocusWindow(*native_->window);
    if (activeControl_ != nullptr) activeControl_->SetFocus();
}

}  // namespace forms
