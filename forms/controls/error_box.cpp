// The error box: a modal message box with a stop icon and one OK button; see
// error_box.h.
#include "forms/controls/error_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "forms/controls/popup_listener.h"
#include "forms/rules/message_text.h"
#include "forms/controls/key_event.h"
#include "forms/x11/native_window.h"
#include "forms/rules/scaling.h"
#include "forms/toolkit/loop.h"
#include "forms/toolkit/toolkit.h"
#include "forms/x11/x_selection.h"

namespace forms {

namespace {

// The box's text face, at the screen's resolution.
TFont BoxFont() {
    return {"MS Sans Serif", Scaled(-13), TColor::clWindowText, false, false};
}

// Pressed from the keyboard (Return or Space), the button looks pressed and
// acts when the key is let go, or a quarter of a second later if it is held, as
// GTK's buttons do: a screen reader that reads keys from the X server has then
// handled the key before the box closes and the focus moves on (Orca 48 passes
// over the focus change that comes before the key it is reading).
class OkButton : public Fl_Button {
public:
    static constexpr double kActivateDelay = 0.25;  // seconds, GTK's activate time-out

    OkButton(int x, int y, int w, int h) : Fl_Button(x, y, w, h) {
        clear_flag(SHORTCUT_LABEL);
        color(static_cast<Fl_Color>(toolkit::Color(TColor::clBtnFace)));
    }
    ~OkButton() override { Fl::remove_timeout(Activated, this); }

    int handle(int event) override {
        const bool pressing = event == FL_KEYBOARD && EventCommand(TKeyMap::ErrorBox).command == EditCommand::Press;
        if (pressing && Fl::focus() == this) {
            if (pressedBy_ == 0) {
                pressedBy_ = Fl::event_key();
                value(1);
                Fl::add_timeout(kActivateDelay, Activated, this);
            }
            return 1;  // a held key's repeats, too
        }
        if (event == FL_KEYUP && pressedBy_ != 0 && Fl::event_key() == pressedBy_) {
            Activate();
            return 1;
        }
        if (event == FL_UNFOCUS && pressedBy_ != 0) {
            Fl::remove_timeout(Activated, this);
            pressedBy_ = 0;
            value(0);
        }
        return Fl_Button::handle(event);
    }

    void draw() override {
        draw_box(value() ? FL_DOWN_BOX : FL_UP_BOX, color());
        toolkit::UseFont(BoxFont());
        fl_color(static_cast<Fl_Color>(toolkit::Color(TColor::clBtnText)));
        fl_draw("OK", x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
        if (Fl::focus() == this) draw_focus(FL_UP_BOX, x() + 1, y() + 1, w() - 2, h() - 2);
    }

private:
    static void Activated(void* button) { static_cast<OkButton*>(button)->Activate(); }

    void Activate() {
        Fl::remove_timeout(Activated, this);
        pressedBy_ = 0;
        value(0);
        do_callback();
    }

    int pressedBy_ = 0;  // the key holding the button down, or 0
};

// A modal message box with a stop icon. The text is drawn verbatim.
class ErrorBox : public Fl_Double_Window {
public:
    // Designed at 96 pixels per inch; scaled with the screen like the forms.
    const int kMargin = Scaled(12), kIcon = Scaled(32), kGap = Scaled(14),
              kButtonW = Scaled(75), kButtonH = Scaled(23), kWrap = Scaled(420);

    ErrorBox(const std::string& caption, const std::string& text)
        : Fl_Double_Window(0, 0, 100, 100), caption_(caption), text_(text) {
        toolkit::UseFont(BoxFont());
        textW_ = 0;
        textH_ = 0;
        fl_measure(text_.c_str(), textW_, textH_, 0);
        if (textW_ > kWrap) {
            textW_ = kWrap;
            fl_measure(text_.c_str(), textW_, textH_, 0);
        }
        const int bodyH = std::max(kIcon, textH_);
        const int width = std::max(kMargin + kIcon + kGap + textW_ + kMargin * 2, kButtonW + 4 * kMargin);
        const int height = kMargin * 2 + bodyH + kMargin + kButtonH + kMargin;
        size(width, height);
        copy_label(caption_.c_str());
        color(static_cast<Fl_Color>(toolkit::Color(TColor::clBtnFace)));
        ok_ = new OkButton((width - kButtonW) / 2, height - kMargin - kButtonH, kButtonW, kButtonH);
        ok_->callback([](Fl_Widget* w, void*) { w->window()->hide(); });
        end();
        set_modal();
        size_range(width, height, width, height);
        callback([](Fl_Widget* w, void*) { w->hide(); });
    }

    void draw() override {
        Fl_Double_Window::draw();
        DrawStopIcon(kMargin + Scaled(4), kMargin * 2);
        toolkit::UseFont(BoxFont());
        fl_color(static_cast<Fl_Color>(toolkit::Color(TColor::clWindowText)));
        const TRect text = TextBounds();
        fl_draw(text_.c_str(), text.Left, text.Top, text.Width, text.Height,
                FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP, nullptr, 0);
    }

    // Where the message is drawn, in the box.
    TRect TextBounds() const {
        return {kMargin + kIcon + kGap + Scaled(4), kMargin * 2, textW_ + kMargin, std::max(kIcon, textH_)};
    }

    // Where the box and its parts are, as a screen reader reviews them: the box
    // where its window is now on screen.
    access::TAlertPlace Place() {
        return {[this] {
                    int x = this->x(), y = this->y();
                    native::ScreenOrigin(*this, x, y);
                    return TRect{x, y, w(), h()};
                },
                TextBounds(), TRect{ok_->x(), ok_->y(), ok_->w(), ok_->h()}};
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
                switch (EventCommand(TKeyMap::ErrorBox).command) {
                    case EditCommand::Close: hide(); return 1;
                    case EditCommand::Press:
                        // Wherever the focus went, the one button takes the key.
                        ok_->take_focus();
                        return ok_->handle(event == FL_SHORTCUT ? FL_KEYBOARD : event);
                    case EditCommand::Copy: {
                        const std::string copied = MessageBoxClipboardText(caption_, text_, "OK");
                        native::OfferSelection(copied, true);
                        return 1;
                    }
                    default: break;
                }
            }
            return Fl_Double_Window::handle(event);
        });
    }

    // Centred over the owner where it is now, and modal until closed.
    void ShowOver(const TForm* owner) {
        int x = (Fl::w() - w()) / 2, y = (Fl::h() - h()) / 2;
        if (owner != nullptr && owner->Showing()) {
            const TRect bounds = owner->ClientBounds();
            x = bounds.Left + (bounds.Width - w()) / 2;
            y = bounds.Top + (bounds.Height - h()) / 2;
        }
        position(std::max(0, x), std::max(0, y));
        native::ShowWindow(*this, true);
        ok_->take_focus();
        Popups().AlertShown(caption_, text_, Place(), [this] { hide(); });
        while (shown()) toolkit::WaitForEvents();
        Popups().AlertClosed();
    }

private:
    void DrawStopIcon(int x, int y) const {
        fl_color(fl_rgb_color(204, 0, 0));
        fl_pie(x, y, kIcon, kIcon, 0, 360);
        fl_color(fl_rgb_color(128, 0, 0));
        fl_arc(x, y, kIcon, kIcon, 0, 360);
        fl_color(FL_WHITE);
        fl_line_style(FL_SOLID | FL_CAP_ROUND, Scaled(4));
        const int inset = Scaled(10);
        fl_line(x + inset, y + inset, x + kIcon - inset, y + kIcon - inset);
        fl_line(x + kIcon - inset, y + inset, x + inset, y + kIcon - inset);
        fl_line_style(0);
    }

    std::string caption_;
    std::string text_;
    int textW_ = 0;
    int textH_ = 0;
    OkButton* ok_ = nullptr;
};

}  // namespace

void ShowErrorBox(const std::string& caption, const std::string& text, const TForm* owner) {
    ErrorBox box(caption, text);
    box.ShowOver(owner);
}

}  // namespace forms
