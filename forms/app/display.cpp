// The application object's connection to the display, opened once, with the
// conventions the class library keeps on it; see application.h.
#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "forms/app/application.h"
#include "forms/app/display_errors.h"
#include "forms/app/start_guard.h"
#include "forms/rules/scaling.h"
#include "forms/toolkit/toolkit.h"
#include "forms/x11/input_method.h"
#include "forms/x11/pointer_motion.h"
#include "forms/x11/x_atoms.h"
#include "forms/x11/x_selection.h"

namespace forms {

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
    AbsorbXErrors();
    native::InternEveryAtom(display);
    TranslateToolkitErrors();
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
