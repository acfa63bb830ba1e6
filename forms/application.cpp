// The application object and its error box; see application.h.
#include "forms/application.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "calc/report.h"
#include "forms/accessibility.h"
#include "forms/form_loader.h"
#include "forms/message_text.h"
#include "forms/native_window.h"
#include "forms/scaling.h"
#include "forms/toolkit.h"
#include "forms/x_selection.h"

namespace forms {

namespace {

TApplication& TheApplication() {
    static TApplication application;
    return application;
}

// The box's text face, at the screen's resolution.
TFont BoxFont() {
    return {"MS Sans Serif", toolkit::Scaled(-13), TColor::clWindowText, false, false, "DEFAULT_CHARSET"};
}

class OkButton : public Fl_Button {
public:
    OkButton(int x, int y, int w, int h) : Fl_Button(x, y, w, h) {
        clear_flag(SHORTCUT_LABEL);
        color(static_cast<Fl_Color>(toolkit::Color(TColor::clBtnFace)));
    }
    void draw() override {
        draw_box(value() ? FL_DOWN_BOX : FL_UP_BOX, color());
        toolkit::UseFont(BoxFont());
        fl_color(static_cast<Fl_Color>(toolkit::Color(TColor::clBtnText)));
        fl_draw("OK", x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
        if (Fl::focus() == this) draw_focus(FL_UP_BOX, x() + 1, y() + 1, w() - 2, h() - 2);
    }
};

// A modal message box with a stop icon. The text is drawn verbatim.
class ErrorBox : public Fl_Double_Window {
public:
    // Designed at 96 pixels per inch; scaled with the screen like the forms.
    const int kMargin = toolkit::Scaled(12), kIcon = toolkit::Scaled(32), kGap = toolkit::Scaled(14),
              kButtonW = toolkit::Scaled(75), kButtonH = toolkit::Scaled(23), kWrap = toolkit::Scaled(420);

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
        DrawStopIcon(kMargin + toolkit::Scaled(4), kMargin * 2);
        toolkit::UseFont(BoxFont());
        fl_color(static_cast<Fl_Color>(toolkit::Color(TColor::clWindowText)));
        const int textX = kMargin + kIcon + kGap + toolkit::Scaled(4);
        const int bodyH = std::max(kIcon, textH_);
        fl_draw(text_.c_str(), textX, kMargin * 2, textW_ + kMargin, bodyH,
                FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP, nullptr, 0);
    }

    int handle(int event) override {
        return toolkit::GuardedHandle([&] {
            if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
                const int key = Fl::event_key();
                if (key == FL_Enter || key == FL_KP_Enter || key == ' ' || key == FL_Escape) {
                    hide();
                    return 1;
                }
                if ((Fl::event_state() & FL_CTRL) && (key == 'c' || key == 'C' || key == FL_Insert)) {
                    const std::string copied = MessageBoxClipboardText(caption_, text_, "OK");
                    Fl::copy(copied.c_str(), static_cast<int>(copied.size()), 1);
                    return 1;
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
        access::AlertShown(caption_, text_, [this] { hide(); });
        while (shown()) access::WaitForEvents();
        access::AlertClosed();
    }

private:
    void DrawStopIcon(int x, int y) const {
        fl_color(fl_rgb_color(204, 0, 0));
        fl_pie(x, y, kIcon, kIcon, 0, 360);
        fl_color(fl_rgb_color(128, 0, 0));
        fl_arc(x, y, kIcon, kIcon, 0, 360);
        fl_color(FL_WHITE);
        fl_line_style(FL_SOLID | FL_CAP_ROUND, toolkit::Scaled(4));
        const int inset = toolkit::Scaled(10);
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

// Xlib's own handler ends the program on any error, and the toolkit installs
// its milder one only when it opens the display itself. An error that another
// client's mistake causes (a window it destroyed while we answered it, an atom
// or property it named wrongly) must not end the program: it is absorbed, and
// each kind noted once on standard error. A lost connection is not an error of
// this kind: Xlib's I/O handler still ends the program with its own line.
int AbsorbXError(Display* display, XErrorEvent* error) {
    static std::set<std::pair<int, int>> noted;
    if (noted.insert({error->error_code, error->request_code}).second) {
        char what[128] = "", request[128] = "";
        XGetErrorText(display, error->error_code, what, sizeof what);
        const std::string code = "XRequest." + std::to_string(error->request_code);
        XGetErrorDatabaseText(display, "", code.c_str(), code.c_str(), request, sizeof request);
        std::fprintf(stderr, "%s: passing over an X error: %s in %s\n",
                     Application->Title.c_str(), what, request);
    }
    return 0;
}

std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unknown error occurred";
    }
}

}  // namespace

TApplication* Application = &TheApplication();

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

void TApplication::Initialize() {
    // The toolkit's own defaults follow the same classic scheme as the palette.
    Fl::background(212, 208, 200);
    Fl::background2(255, 255, 255);
    Fl::foreground(0, 0, 0);
    Fl::set_color(FL_SELECTION_COLOR, static_cast<Fl_Color>(toolkit::Color(TColor::clHighlight)));
    RegionalSettingsChanged();
}

void TApplication::RegionalSettingsChanged() { calc::SetDecimalSeparator(calc::ReadRegionalDecimalSeparator()); }

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    OpenDisplay();
    try {
        LoadForm(*form);
        if (form->Scaled) ScaleForm(*form, toolkit::ScreenPixelsPerInch());
        TForm& added = *form;
        forms_.push_back(std::move(form));
        if (added.OnCreate) added.OnCreate(&added);
    } catch (const std::exception& error) {
        // Nothing half-built is shown: say what is wrong and stop.
        std::fprintf(stderr, "%s: %s\n", Title.empty() ? "error" : Title.c_str(), error.what());
        ShowException(error);
        std::exit(EXIT_FAILURE);
    }
}

void TApplication::Run() {
    TForm* main = MainForm();
    if (main == nullptr) return;
    OpenDisplay();
    if (!Title.empty()) Fl_Window::default_xclass(Title.c_str());
    toolkit::Guarded([main] { main->Show(); });
    access::Start(*this);
    ShowPendingExceptions();
    while (main->Showing()) {
        // The toolkit has no exception handling of its own.
        try {
            access::WaitForEvents();
        } catch (...) {
            HandleException(std::current_exception());
        }
        ShowPendingExceptions();
    }
}

void TApplication::HandleException(std::exception_ptr error) { pending_.push_back(std::move(error)); }

void TApplication::ShowPendingExceptions() {
    while (!pending_.empty()) {
        const std::exception_ptr error = pending_.front();
        pending_.erase(pending_.begin());
        ShowErrorBox(MessageOf(error));
    }
}

void TApplication::ShowException(const std::exception& error) { ShowErrorBox(error.what()); }

void TApplication::ShowErrorBox(const std::string& message) {
    OpenDisplay();
    {
        ErrorBox box(Title, ErrorBoxText(message));
        box.ShowOver(MainForm());
    }
    if (TForm* main = MainForm()) main->Activate();
}

void TApplication::OpenDisplay() {
    if (fl_display != nullptr) return;
    // The toolkit's own failure is a fatal error in its words; say it in ours.
    const char* name = std::getenv("DISPLAY");
    Display* display = name != nullptr && *name != '\0' ? XOpenDisplay(name) : nullptr;
    if (display == nullptr) {
        const std::string program = Title.empty() ? "This program" : Title;
        if (name == nullptr || *name == '\0') {
            std::fprintf(stderr, "%s needs a graphical desktop session: no display is set (DISPLAY is empty).\n",
                         program.c_str());
        } else {
            std::fprintf(stderr, "%s needs a graphical desktop session: cannot open the display \"%s\".\n",
                         program.c_str(), name);
        }
        std::exit(EXIT_FAILURE);
    }
    XSetErrorHandler(AbsorbXError);
    fl_open_display(display);
    native::ServeSelectionsByTheRules();
    // The desktop's resolution setting, where Xft and the toolkits read it.
    const char* resources = XResourceManagerString(display);
    toolkit::SetScreenPixelsPerInch(ScreenPixelsPerInch(resources != nullptr ? resources : ""));
    Fl::scrollbar_size(toolkit::Scaled(16));
    if (!Icons.empty()) {
        std::vector<std::unique_ptr<Fl_RGB_Image>> images;
        std::vector<const Fl_RGB_Image*> pointers;
        for (const TIcon& icon : Icons) {
            images.push_back(std::make_unique<Fl_RGB_Image>(icon.Rgba, icon.Width, icon.Height, 4));
            pointers.push_back(images.back().get());
        }
        Fl_Window::default_icons(pointers.data(), static_cast<int>(pointers.size()));  // copies them
    }
}

}  // namespace forms
