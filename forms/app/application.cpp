// The application object: its forms, start-up and the event loop; see
// application.h. The display it opens (display.cpp), the exceptions it shows
// (exceptions.cpp), the start-up guard (start_guard.cpp) and the errors of the
// toolkit and the X connection (display_errors.cpp) have files of their own.
#include "forms/app/application.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "forms/app/accessibility.h"
#include "forms/app/start_guard.h"
#include "forms/controls/error_box.h"
#include "forms/controls/form_loader.h"
#include "forms/controls/form_scaling.h"
#include "forms/rules/message_text.h"
#include "forms/rules/scaling.h"
#include "forms/toolkit/loop.h"
#include "forms/toolkit/toolkit.h"
#include "forms/x11/input_method.h"
#include "forms/x11/native_window.h"
#include "forms/x11/x_selection.h"

namespace forms {

namespace {

TApplication& TheApplication() {
    static TApplication application;
    return application;
}

}  // namespace

TApplication* Application = &TheApplication();

TApplication::TApplication() : TComponent(nullptr) {
    toolkit::SetExceptionHandler([this](std::exception_ptr error) { HandleException(std::move(error)); });
}
TApplication::~TApplication() = default;

void TApplication::Initialize() {
    // The toolkit's own defaults follow the same classic scheme as the palette.
    Fl::background(212, 208, 200);
    Fl::background2(255, 255, 255);
    Fl::foreground(0, 0, 0);
    Fl::set_color(FL_SELECTION_COLOR, static_cast<Fl_Color>(toolkit::Color(TColor::clHighlight)));
    RegionalSettingsChanged();
}

void TApplication::RegionalSettingsChanged() {
    if (OnRegionalSettingsChanged) OnRegionalSettingsChanged(this);
}

namespace {

// The desktop's resolution, or the largest below it at which the form's window
// and its frame fit the work area. What the toolkit draws beside the form
// (scroll bars, the menu, the error box) goes with it.
int ResolutionThatFits(const TForm& form) {
    const int wanted = ScreenResolution(), designed = form.PixelsPerInch;
    const TRect room = native::RoomForWindow(form.Left, form.Top, MulDiv(form.ClientWidth, wanted, designed),
                                             MulDiv(form.ClientHeight, wanted, designed));
    const int fitting =
        FittingResolution(form.ClientWidth, form.ClientHeight, designed, wanted, room.Width, room.Height);
    if (fitting < wanted) {
        SetScreenResolution(fitting);
        Fl::scrollbar_size(Scaled(16));
    }
    return fitting;
}

}  // namespace

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    OpenDisplay();
    try {
        LoadForm(*form);
        if (form->Scaled) ScaleForm(*form, ResolutionThatFits(*form));
        TForm& added = *form;
        forms_.push_back(std::move(form));
        if (added.OnCreate) added.OnCreate(&added);
    } catch (const std::bad_alloc&) {
        CannotStartForMemory();  // no memory for an error box either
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
    // Memory that runs short before the first frame is on the screen and the
    // accessibility module has loaded is a start that failed, said as such.
    try {
        if (!Title.empty()) Fl_Window::default_xclass(Title.c_str());
        toolkit::Guarded([main] { main->Show(); });
        // The accessibility module loads once the first frame is on the screen:
        // with a bus the window shows as soon as without one. The toolkit draws
        // at the start of its next wait, which then blocks until another event
        // comes (the window manager's may all have been read with the expose):
        // so the frame is drawn here, as soon as the events that allow it have
        // been handled.
        while (main->Showing() && !main->Drawn()) {
            try {
                Fl::wait();
                Fl::flush();
            } catch (...) {
                HandleException(std::current_exception());
            }
        }
        XFlush(fl_display);
        native::FirstFrameDrawn();
        toolkit::FirstFrameDrawn(Title);
        access::Start(Title, main);
        GuardStart(false);
    } catch (const std::bad_alloc&) {
        CannotStartForMemory();
    }
    const auto shortage = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            return true;
        } catch (...) {
            return false;
        }
    };
    if (shortageUnheld_ || std::any_of(pending_.begin(), pending_.end(), shortage)) CannotStartForMemory();
    ShowPendingExceptions();
    while (main->Showing()) {
        // The toolkit has no exception handling of its own.
        try {
            toolkit::WaitForEvents();
        } catch (...) {
            HandleException(std::current_exception());
        }
        ShowPendingExceptions();
    }
    // What the user copied outlives the window where a clipboard manager runs.
    if (!native::HandClipboardToManager()) {
        std::fprintf(stderr, "%s: the clipboard manager did not take the copied text in time\n", Title.c_str());
    }
}

void TApplication::CannotStartForMemory() const { NoMemoryToStart(); }

void TApplication::ShowException(const std::exception& error) { ShowError(error.what()); }

void TApplication::ShowError(const std::string& message) {
    OpenDisplay();
    ShowErrorBox(Title, ErrorBoxText(message), MainForm());
    if (TForm* main = MainForm()) main->Activate();
}

}  // namespace forms
