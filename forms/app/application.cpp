// The application object: start-up, the event loop and errors; see application.h.
#include "forms/app/application.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "forms/app/accessibility.h"
#include "forms/controls/form_loader.h"
#include "forms/x11/input_method.h"
#include "forms/controls/error_box.h"
#include "forms/rules/message_text.h"
#include "forms/x11/native_window.h"
#include "forms/x11/pointer_motion.h"
#include "forms/controls/form_scaling.h"
#include "forms/rules/scaling.h"
#include "forms/toolkit/loop.h"
#include "forms/toolkit/toolkit.h"
#include "forms/x11/x_atoms.h"
#include "forms/x11/x_selection.h"

namespace forms {

namespace {

TApplication& TheApplication() {
    static TApplication application;
    return application;
}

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
        std::fprintf(stderr, "%s: passing over an X error: %s in %s\n", Application->Title.c_str(), what, request);
    }
    return 0;
}

// Whether the memory that starting takes is there: the toolkit, Fontconfig and
// Xft need a few megabytes beyond what is loaded before main, and where they do
// not get them they fail in their own words (Fontconfig "cannot get parse
// buffer", the toolkit "Unable to find fonts") or crash. Asked for and given back.
constexpr std::size_t kStartingNeeds = std::size_t{2} << 20;

bool MemoryToStart() {
    void* probe = std::malloc(kStartingNeeds);
    if (probe == nullptr) return false;
    std::free(probe);
    return true;
}

[[noreturn]] void NoMemoryToStart() {
    std::fprintf(stderr, "%s cannot start: there is not enough memory.\n", Application->Title.c_str());
    std::exit(EXIT_FAILURE);
}

// Fontconfig does not check every allocation: with memory short, the first
// font match, as the window is first drawn, can crash inside it, and so can the
// look-up of the faces the form is laid out for, just after. Until start-up is
// over (the accessibility module loaded) such a crash is told for what it is
// where memory is indeed short (asked with a system call: nothing else is safe
// here); otherwise the fault goes on to whoever handled it before (the
// sanitizers' handler, or the default).
struct sigaction previousSegv {};
// The title given before main, for an end while the libraries start.
const char* libraryStartTitle = "";
std::terminate_handler previousTerminate = nullptr;

// Where memory is indeed short, says that the program cannot start and ends it
// at once; otherwise returns. Safe in a signal handler and before main.
void EndIfMemoryShort() {
    void* probe = mmap(nullptr, kStartingNeeds, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) {
        static constexpr char kShort[] = " cannot start: there is not enough memory.\n";
        const bool named = Application != nullptr && !Application->Title.empty();
        const char* title = named ? Application->Title.c_str() : libraryStartTitle;
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, title, std::strlen(title));
        written = write(STDERR_FILENO, kShort, sizeof kShort - 1);
        _exit(EXIT_FAILURE);
    }
    munmap(probe, kStartingNeeds);
}

void CrashAtStart(int) {
    EndIfMemoryShort();
    sigaction(SIGSEGV, &previousSegv, nullptr);  // the fault comes again, to it
}

// The C++ runtime ends the program when an exception finds no memory to be
// thrown in, as the toolkit's library start-up's std::bad_alloc does.
[[noreturn]] void TerminateAtStart() {
    EndIfMemoryShort();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

void GuardStart(bool on) {
    if (on) {
        struct sigaction guard {};
        guard.sa_handler = CrashAtStart;
        sigemptyset(&guard.sa_mask);
        guard.sa_flags = SA_RESETHAND;
        sigaction(SIGSEGV, &guard, &previousSegv);
    } else {
        sigaction(SIGSEGV, &previousSegv, nullptr);
        if (previousTerminate != nullptr) std::set_terminate(std::exchange(previousTerminate, nullptr));
    }
}

// The toolkit's errors in our words. The one it gives when no font opens (and
// then ends the program) is, more often than not, memory that ran short: say
// which it is.
void ToolkitMessage(const char* format, va_list arguments) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    std::string text = message;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.rfind("Unable to find fonts", 0) == 0) {
        if (!MemoryToStart()) NoMemoryToStart();
        std::fprintf(stderr, "%s cannot start: no font could be loaded (check the Fontconfig configuration).\n",
                     Application->Title.c_str());
        std::exit(EXIT_FAILURE);
    }
    std::fprintf(stderr, "%s: %s\n", Application->Title.c_str(), text.c_str());
}

void ToolkitError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ToolkitMessage(format, arguments);
    va_end(arguments);
}

[[noreturn]] void ToolkitFatal(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ToolkitMessage(format, arguments);
    va_end(arguments);
    std::exit(EXIT_FAILURE);
}

std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "There is not enough memory to finish this action";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "An unknown error occurred";
    }
}

}  // namespace

TApplication* Application = &TheApplication();

void GuardLibraryStart(const char* title) noexcept {
    libraryStartTitle = title;
    previousTerminate = std::set_terminate(TerminateAtStart);
}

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

void TApplication::HandleException(std::exception_ptr error) noexcept {
    try {
        pending_.push_back(std::move(error));
    } catch (const std::bad_alloc&) {
        shortageUnheld_ = true;
    }
}

void TApplication::ShowPendingExceptions() {
    while (shortageUnheld_ || !pending_.empty()) {
        std::exception_ptr error;
        if (shortageUnheld_) {
            shortageUnheld_ = false;
            error = std::make_exception_ptr(std::bad_alloc());
        } else {
            error = pending_.front();
            pending_.erase(pending_.begin());
        }
        // With too little memory for the error box, the message goes to
        // standard error, and the program goes on.
        try {
            ShowError(MessageOf(error));
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "%s: There is not enough memory to finish this action.\n", Title.c_str());
        }
    }
}

void TApplication::CannotStartForMemory() const { NoMemoryToStart(); }

void TApplication::ShowException(const std::exception& error) { ShowError(error.what()); }

void TApplication::ShowError(const std::string& message) {
    OpenDisplay();
    ShowErrorBox(Title, ErrorBoxText(message), MainForm());
    if (TForm* main = MainForm()) main->Activate();
}

void TApplication::OpenDisplay() {
    if (fl_display != nullptr) return;
    if (!MemoryToStart()) NoMemoryToStart();
    GuardStart(true);
    toolkit::PrepareFonts();
    toolkit::KeepCharacterWidths();
    // The toolkit's own failure is a fatal error in its words; say it in ours.
    const char* name = std::getenv("DISPLAY");
    // The character locale of the environment, as the toolkit itself would set
    // it: dead keys, the Compose key and input methods (XMODIFIERS) then compose
    // whatever the user's locale holds, not only Latin-1. Numbers keep the C
    // locale; their separator is read on its own.
    if (std::setlocale(LC_CTYPE, "") == nullptr || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
    XSetLocaleModifiers("");
    native::HoldBackToolkitInputMethod(Title.empty() ? "error" : Title);
    Display* display = name != nullptr && *name != '\0' ? XOpenDisplay(name) : nullptr;
    if (display == nullptr) {
        if (!MemoryToStart()) NoMemoryToStart();  // Xlib's own allocations failed
        const std::string program = Title.empty() ? "This program" : Title;
        if (name == nullptr) {
            std::fprintf(stderr, "%s needs a graphical desktop session: DISPLAY is not set.\n", program.c_str());
        } else if (*name == '\0') {
            std::fprintf(stderr, "%s needs a graphical desktop session: DISPLAY is empty.\n", program.c_str());
        } else {
            std::fprintf(stderr, "%s needs a graphical desktop session: cannot open the display \"%s\".\n",
                         program.c_str(), name);
        }
        std::exit(EXIT_FAILURE);
    }
    XSetErrorHandler(AbsorbXError);
    native::InternEveryAtom(display);
    Fl::error = ToolkitError;
    Fl::fatal = ToolkitFatal;
    // Memory that runs short here (the toolkit's copies of the icons, its
    // tables) is a start that failed.
    try {
        fl_open_display(display);
        native::TakeOverInputMethod();
        native::KeepPointerMotionInOrder();
        native::ServeSelectionsByTheRules();
        // The desktop's resolution setting, where Xft and the toolkits read it.
        const char* resources = XResourceManagerString(display);
        SetScreenResolution(ScreenPixelsPerInch(resources != nullptr ? resources : ""));
        Fl::scrollbar_size(Scaled(16));
        if (!Icons.empty()) {
            std::vector<std::unique_ptr<Fl_RGB_Image>> images;
            std::vector<const Fl_RGB_Image*> pointers;
            for (const TIcon& icon : Icons) {
                images.push_back(std::make_unique<Fl_RGB_Image>(icon.Rgba, icon.Width, icon.Height, 4));
                pointers.push_back(images.back().get());
            }
            Fl_Window::default_icons(pointers.data(), static_cast<int>(pointers.size()));  // copies them
        }
    } catch (const std::bad_alloc&) {
        NoMemoryToStart();
    }
}

}  // namespace forms
