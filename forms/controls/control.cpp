// TStrings and TControl: the text lists, and what every control does with its
// widget, the focus and the listener.
#include "forms/controls/control.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

#include <stdexcept>

#include "forms/x11/input_method.h"
#include "forms/controls/native_control.h"

namespace forms {

namespace {
TControlListener*& TheListener() {
    static TControlListener* listener = nullptr;
    return listener;
}
}  // namespace

// ----- TStrings

std::string TStrings::Text() const {
    std::string text;
    for (int i = 0; i < Count(); ++i) text += Get(i) + "\n";
    return text;
}

void TStrings::Assign(const std::vector<std::string>& texts) {
    Clear();
    for (const std::string& text : texts) Add(text);
}

void TStrings::CheckIndex(int index, int count) {
    if (index < 0 || index >= count) {
        throw std::out_of_range("list index " + std::to_string(index) + " out of bounds (" +
                                std::to_string(count) + " items)");
    }
}

// ----- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {}
TControl::~TControl() { native::ForgetInputControl(this); }

void TControl::DropNative() { native_.reset(); }

void TControl::SetListener(TControlListener* listener) { TheListener() = listener; }
TControlListener* TControl::Listener() { return TheListener(); }

void TControl::FocusReceived() {
    // Typing may compose: the input method is opened for the first text control
    // that has the keyboard, and what it composes shows at its caret.
    TRect caret{0, 0, 0, 0};
    if (CaretPlace(caret)) {
        native::WantInputMethod(
            this,
            [this](int& x, int& y) {
                TRect place{0, 0, 0, 0};
                if (!Focused() || !CaretPlace(place)) return false;
                x = place.Left;
                y = place.Top + place.Height;
                return true;
            },
            // Shown only here, and only while the keyboard is here.
            [this](const std::string& text, std::size_t at) {
                SetComposing(Focused() ? text : std::string(), at);
            });
    }
    if (auto* owner = dynamic_cast<TFocusOwner*>(Owner())) owner->NoteFocus(*this);
    if (TControlListener* listener = Listener()) listener->FocusReceived(*this);
}

void TControl::FocusLost() {
    native::LeaveInputControl(this);
    SetComposing({}, 0);
}

bool TControl::Focused() const { return native_ && Fl::focus() == native_->widget; }

void TControl::SetFocus() {
    if (native_) native_->widget->take_focus();
}

}  // namespace forms
