// The form's toolkit window: builds the controls' widgets in description order,
// applies the border style's hints, and owns keyboard navigation by tab order.
#include "forms/controls/form.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <algorithm>

#include "forms/x11/native_window.h"
#include "forms/toolkit/toolkit.h"
#include "forms/controls/key_event.h"

namespace forms {

struct TForm::Native {
    class Window;
    Window* window = nullptr;
    bool drawn = false;  // the first frame is done
};

class TForm::Native::Window : public Fl_Double_Window {
public:
    Window(TForm& form)
        : Fl_Double_Window(form.Left, form.Top, form.ClientWidth, form.ClientHeight), form_(form) {
        copy_label(form.Caption.c_str());
        color(static_cast<Fl_Color>(toolkit::Color(form.Color)));
        callback([](Fl_Widget* widget, void*) {
            // Escape is the controls' key, not a way to close the window.
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
            widget->hide();
        });
    }

    void draw() override {
        Fl_Double_Window::draw();
        form_.native_->drawn = true;
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            switch (event) {
                case FL_KEYBOARD:
                    switch (EventCommand(TKeyMap::Form).command) {
                        case EditCommand::FocusNext: form_.SelectNext(true); return 1;
                        case EditCommand::FocusPrevious: form_.SelectNext(false); return 1;
                        default: return 0;
                    }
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
        for (auto& control : controls_) control->DropNative();
        delete native_->window;
    }
}

TControl& TForm::Adopt(std::unique_ptr<TControl> control) {
    controls_.push_back(std::move(control));
    return *controls_.back();
}

std::vector<TControl*> TForm::TabOrderList() const {
    std::vector<TControl*> order;
    for (const auto& control : controls_) {
        if (control->CanFocus() && control->TabOrder >= 0) order.push_back(control.get());
    }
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
        native::PlaceInWorkArea(*native_->window);
    }
    native::ShowWindow(*native_->window, BorderStyle == TBorderStyle::bsDialog);
    const auto order = TabOrderList();
    if (activeControl_ == nullptr && !order.empty()) order.front()->SetFocus();
}

bool TForm::Focused() const {
    return std::any_of(controls_.begin(), controls_.end(), [](const auto& control) { return control->Focused(); });
}

bool TForm::Showing() const { return native_ && native_->window && native_->window->shown(); }

bool TForm::Drawn() const { return native_ && native_->drawn; }

TRect TForm::ClientBounds() const {
    if (Showing()) {
        Fl_Window& window = *native_->window;
        int x = window.x(), y = window.y();
        native::ScreenOrigin(window, x, y);
        return {x, y, window.w(), window.h()};
    }
    return {Left, Top, ClientWidth, ClientHeight};
}

void TForm::Activate() {
    if (!Showing()) return;
    native::FocusWindow(*native_->window);
    if (activeControl_ != nullptr) activeControl_->SetFocus();
}

}  // namespace forms
