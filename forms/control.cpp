// TStrings and TControl, and the helpers every control's room shares
// (native_control.h).
#include "forms/control.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <stdexcept>

#include "forms/accessibility.h"
#include "forms/form.h"
#include "forms/native_control.h"

namespace forms {

void NoteFocus(TControl& control) {
    if (auto* form = dynamic_cast<TForm*>(control.Owner())) form->NoteFocus(control);
    access::FocusChanged(control);
}

void DrawText(const std::string& text, int x, int y, int w, int h, unsigned align) {
    fl_draw(text.c_str(), x, y, w, h, static_cast<Fl_Align>(align), nullptr, 0);
}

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
TControl::~TControl() = default;

void TControl::DropNative() { native_.reset(); }

bool TControl::Focused() const { return native_ && Fl::focus() == native_->widget; }

void TControl::SetFocus() {
    if (native_) native_->widget->take_focus();
}

}  // namespace forms
