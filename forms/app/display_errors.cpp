// The X connection's and the toolkit's errors in the program's words; see
// display_errors.h.
#include "forms/app/display_errors.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "forms/app/application.h"
#include "forms/app/start_guard.h"
#include "forms/x11/input_method.h"

namespace forms {

namespace {

// Xlib's own handler ends the program on any error, and the toolkit installs
// its milder one only when it opens the display itself. An error that another
// client's mistake causes (a window it destroyed while we answered it, an atom
// or property it named wrongly) must not end the program: it is absorbed, and
// each kind noted once on standard error. A lost connection is not an error of
// this kind: Xlib's I/O handler still ends the program with its own line. Nor
// is one against the windows of an input-method server that has gone away.
int AbsorbXError(Display* display, XErrorEvent* error) {
    // Already said, as the input method's being passed over.
    if (native::ErrorOfGoneServer(error->resourceid, error->error_code)) return 0;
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

}  // namespace

void AbsorbXErrors() { XSetErrorHandler(AbsorbXError); }

void TranslateToolkitErrors() {
    Fl::error = ToolkitError;
    Fl::fatal = ToolkitFatal;
}

}  // namespace forms
