// The push button: its widget (Space and Enter click it) and the control.
#include "forms/controls/button.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>
#ifdef VANTOREL_TIMING_LOG
#include <chrono>
#endif

#include "forms/controls/key_event.h"
#include "forms/controls/native_control.h"

namespace forms {

namespace {

class ButtonWidget : public Fl_Button {
public:
    explicit ButtonWidget(TButton& button)
        : Fl_Button(button.Left, button.Top, button.Width, button.Height), button_(button) {
        clear_flag(SHORTCUT_LABEL);
        color(ToFl(TColor::clBtnFace));
        callback([](Fl_Widget*, void* data) {
            auto* self = static_cast<ButtonWidget*>(data);
            toolkit::Guarded([self] { self->button_.Click(); });
        }, this);
    }
    void draw() override {
        draw_box(value() ? FL_DOWN_BOX : FL_UP_BOX, color());
        fl_push_clip(x() + 2, y() + 2, w() - 4, h() - 4);
        toolkit::UseFont(button_.Font);
        fl_color(ToFl(button_.Font.Color));
        const int shift = value() ? 1 : 0;
        DrawText(button_.Caption, x() + shift, y() + shift, w(), h(), FL_ALIGN_CENTER);
        fl_pop_clip();
        if (Fl::focus() == this) draw_focus(FL_UP_BOX, x() + 1, y() + 1, w() - 2, h() - 2);
    }
    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            if (event == FL_FOCUS) button_.FocusReceived();
            // Enter clicks the focused button, as Space does.
            if (event == FL_KEYBOARD && Fl::focus() == this &&
                EventCommand(TKeyMap::Button).command == EditCommand::Press) {
                do_callback();
                return 1;
            }
#ifdef VANTOREL_TIMING_LOG
            const auto start = std::chrono::steady_clock::now();
            const int used = Fl_Button::handle(event);
            if (event == FL_RELEASE) toolkit::LogToScreen("click", start);  // to its handler's work on screen
            return used;
#else
            return Fl_Button::handle(event);
#endif
        });
    }

private:
    TButton& button_;
};

}  // namespace

void TButton::Click() {
    if (OnClick) OnClick(this);
}
void TButton::CreateNative() { Attach<ButtonWidget>(*this, native_); }

}  // namespace forms
