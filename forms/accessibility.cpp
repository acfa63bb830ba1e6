// The class library's side of the accessibility bus; see accessibility.h. It
// looks for a bus without starting one, and only then loads the module that puts
// the controls on it (access/), from beside the program
// (../lib/vantorel/ as installed and as built). Without the module, or without a
// bus, every call here is a no-op and WaitForEvents is the toolkit's own wait.
#include "forms/accessibility.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/access/module.h"

namespace forms::access {

namespace {

const TModule* module = nullptr;

// Whether the session has an accessibility bus to join, without starting one: a
// session bus or the accessibility bus named in the environment, or the
// accessibility bus named on the root window, where its launcher publishes it.
bool BusAvailable() {
    const char* disabled = std::getenv("NO_AT_BRIDGE");
    if (disabled != nullptr && std::strcmp(disabled, "1") == 0) return false;
    for (const char* variable : {"AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    if (fl_display == nullptr) return false;
    const Atom bus = XInternAtom(fl_display, "AT_SPI_BUS", True);
    if (bus == None) return false;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), bus, 0, 1024, False,
                                          AnyPropertyType, &actual, &format, &count, &after, &data) == Success &&
                       data != nullptr && count > 0;
    if (data != nullptr) XFree(data);
    return found;
}

std::string ModulePath() {
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return "";
    std::string path(program, static_cast<std::size_t>(length));
    path.erase(path.find_last_of('/') + 1);
    return path + "../lib/vantorel/vantorel-access.so";
}

}  // namespace

void Start(const std::string& title, TForm* mainForm) {
    if (module != nullptr || !BusAvailable()) return;
    // The bridge finds a session bus through the environment only: with none
    // named, libdbus must not launch one.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // A module that cannot be loaded is a broken installation: the program works
    // as without a bus, and says why screen readers will not find it.
    const std::string path = ModulePath();
    void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Entry = const TModule* (*)();
    const auto entry = handle != nullptr ? reinterpret_cast<Entry>(dlsym(handle, "vantorel_access_module")) : nullptr;
    if (entry == nullptr) {
        const char* why = dlerror();
        std::fprintf(stderr, "%s: no accessibility for screen readers: %s\n", title.c_str(),
                     why != nullptr ? why : "cannot find the program's own path");
        return;
    }
    const TModule* loaded = entry();
    if (loaded != nullptr && loaded->start(title, mainForm)) module = loaded;
}

void WaitForEvents() {
    if (module != nullptr) module->waitForEvents();
    else Fl::wait();
}

void AlertShown(const std::string& caption, const std::string& text, std::function<void()> close) {
    if (module != nullptr) module->alertShown(caption, text, std::move(close));
}

void AlertClosed() {
    if (module != nullptr) module->alertClosed();
}

void MenuShown(const std::vector<TMenuEntry>& entries, std::function<void(int)> pick) {
    if (module != nullptr) module->menuShown(entries, std::move(pick));
}

void MenuItemDrawn(int index, const TRect& bounds, const TRect& window, bool highlighted) {
    if (module != nullptr) module->menuItemDrawn(index, bounds, window, highlighted);
}

void MenuClosed() {
    if (module != nullptr) module->menuClosed();
}

}  // namespace forms::access
