// The note of a refused input: a tooltip-type window of its own, and a
// notification on the accessibility bus; see refusal_note.h.
#include "forms/controls/refusal_note.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <memory>

#include "forms/controls/popup_listener.h"
#include "forms/controls/form.h"
#include "forms/controls/native_control.h"
#include "forms/rules/scaling.h"

namespace forms {

namespace {

constexpr double kShownSeconds = 5.0;

// A tooltip's window: override-redirect, so that no window manager frames it
// or gives it the keyboard, and typed as a tooltip for those that look.
class NoteWindow : public Fl_Menu_Window {
public:
    NoteWindow(std::string text, const TFont& font, int pad)
        : Fl_Menu_Window(0, 0, 1, 1), text_(std::move(text)), font_(font), pad_(pad) {
        end();
        set_override();
        set_tooltip_window();
        clear_visible_focus();
        box(FL_BORDER_BOX);
        color(ToFl(TColor::clInfoBk));
        toolkit::UseFont(font_);
        size(static_cast<int>(fl_width(text_.c_str(), static_cast<int>(text_.size()))) + 2 * pad_ + 2,
             fl_height() + 2 * pad_ + 2);
    }
    const std::string& Text() const { return text_; }

    void draw() override {
        draw_box(box(), 0, 0, w(), h(), color());
        toolkit::UseFont(font_);
        fl_color(ToFl(TColor::clInfoText));
        DrawText(text_, pad_ + 1, pad_ + 1, w() - 2 * pad_ - 2, h() - 2 * pad_ - 2, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
    // A click on the note takes it away, as any click does; it never keeps the keyboard.
    int handle(int event) override { return event == FL_PUSH ? 1 : 0; }

private:
    std::string text_;
    TFont font_;
    int pad_;
};

struct Shown {
    std::unique_ptr<NoteWindow> window;
    const TControl* control = nullptr;
};

// Never destroyed: a note still up as the program ends goes with its
// connection, not with a window destroyed after the toolkit is done.
Shown& Note() {
    static Shown& shown = *new Shown;
    return shown;
}

void Hide(void* = nullptr) {
    Shown& shown = Note();
    Fl::remove_timeout(Hide);
    if (shown.window == nullptr) return;
    shown.window->hide();
    shown.window.reset();
    shown.control = nullptr;
    Popups().NoteClosed();
}

// The next key or click anywhere takes the note away, once the event it came
// with has been handled: a refusal in that event keeps the same note up.
int HideOnInput(void* event, void*) {
    const int type = static_cast<const XEvent*>(event)->type;
    if (Note().window != nullptr && (type == KeyPress || type == ButtonPress)) {
        Fl::remove_timeout(Hide);
        Fl::add_timeout(0.0, Hide);
    }
    return 0;
}

// Below the control, or above it where the work area ends, and moved in from
// every edge of the work area that holds the control.
TRect PlaceBeside(const TRect& control, int width, int height, int gap) {
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
    Fl::screen_work_area(areaX, areaY, areaW, areaH, control.Left + control.Width / 2,
                         control.Top + control.Height / 2);
    int x = control.Left, y = control.Top + control.Height + gap;
    if (y + height > areaY + areaH) y = control.Top - gap - height;
    x = std::clamp(x, areaX, std::max(areaX, areaX + areaW - width));
    y = std::clamp(y, areaY, std::max(areaY, areaY + areaH - height));
    return {x, y, width, height};
}

}  // namespace

void RefuseInput(const TControl& control, const std::string& note) {
    toolkit::Beep();
    if (note.empty()) return;
    Shown& shown = Note();
    if (shown.window != nullptr && shown.control == &control && shown.window->Text() == note) {
        Fl::remove_timeout(Hide);
        Fl::add_timeout(kShownSeconds, Hide);
        return;
    }
    Hide();
    const auto* form = dynamic_cast<const TForm*>(control.Owner());
    if (form == nullptr || !form->Showing()) return;
    static const bool watching = [] {
        Fl::add_system_handler(HideOnInput, nullptr);
        return true;
    }();
    (void)watching;
    const int scale = form->PixelsPerInch;
    // A window of its own, not one inside whichever group is being built.
    Fl_Group* const group = Fl_Group::current();
    Fl_Group::current(nullptr);
    shown.window = std::make_unique<NoteWindow>(note, form->Font, MulDiv(3, scale, 96));
    Fl_Group::current(group);
    shown.control = &control;
    const TRect client = form->ClientBounds();
    const TRect place = PlaceBeside({client.Left + control.Left, client.Top + control.Top, control.Width, control.Height},
                                    shown.window->w(), shown.window->h(), MulDiv(2, scale, 96));
    shown.window->position(place.Left, place.Top);
    shown.window->show();
    Popups().NoteShown(note, place);
    Fl::add_timeout(kShownSeconds, Hide);
}

}  // namespace forms
