// The class library's side of the accessibility bus; see accessibility.h. It
// looks for a bus without starting one, and only then loads the module that puts
// the controls on it (access/), where it can run, from beside the program
// (../lib/vantorel/ as installed and as built). Without the module, or without a
// bus, nothing here runs beyond the look for a bus.
#include "forms/app/accessibility.h"

#include <FL/x.H>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "forms/access/module.h"
#include "forms/controls/popup_listener.h"
#include "forms/rules/bus_address.h"
#include "forms/x11/x_reply.h"

namespace forms::access {

namespace {

const TModule* module = nullptr;

// The variable's addresses that join a running bus; the variable names them
// alone from now on (the bridge and libdbus read it), or is gone without any.
bool KeepRunningBuses(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return false;
    const std::string joinable = JoinableAddresses(value);
    if (joinable.empty()) unsetenv(variable);
    else if (joinable != value) setenv(variable, joinable.c_str(), 1);
    return !joinable.empty();
}

// The accessibility bus that its launcher names on the root window.
std::string RootWindowBus() {
    if (fl_display == nullptr) return "";
    const Atom bus = XInternAtom(fl_display, "AT_SPI_BUS", True);
    if (bus == None) return "";
    const auto address = native::GetProperty(fl_display, RootWindow(fl_display, fl_screen), bus, 0, 1024);
    return address && address->format == 8 ? address->bytes : "";
}

// Whether the session has an accessibility bus to join, without starting one:
// the accessibility bus named in the environment or on the root window (the
// module then joins that one), or a session bus to ask for it. Addresses that
// would start a bus count as none; where no session bus is named, libdbus must
// not launch one.
bool BusAvailable() {
    const char* disabled = std::getenv("NO_AT_BRIDGE");
    if (disabled != nullptr && std::strcmp(disabled, "1") == 0) return false;
    bool named = KeepRunningBuses("AT_SPI_BUS_ADDRESS");
    if (!named) {
        const std::string onRoot = JoinableAddresses(RootWindowBus());
        if (!onRoot.empty()) setenv("AT_SPI_BUS_ADDRESS", onRoot.c_str(), 1);
        named = !onRoot.empty();
    }
    const bool session = KeepRunningBuses("DBUS_SESSION_BUS_ADDRESS");
    if (!session) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return named || session;
}

// The module needs descriptors of its own: GLib's wake-ups (whose failure
// ends the program), the bus connections and the socket screen readers connect
// to directly. Where the limit leaves fewer, it does not load.
constexpr int kDescriptorsNeeded = 8;

bool DescriptorsLeft(int wanted) {
    std::vector<int> opened;
    while (static_cast<int>(opened.size()) < wanted) {
        const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) break;
        opened.push_back(descriptor);
    }
    for (const int descriptor : opened) close(descriptor);
    return static_cast<int>(opened.size()) == wanted;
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
    if (!DescriptorsLeft(kDescriptorsNeeded)) {
        std::fprintf(stderr, "%s: no accessibility for screen readers: too few file descriptors left (ulimit -n)\n",
                     title.c_str());
        return;
    }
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
    if (loaded != nullptr && loaded->start(title, mainForm)) {
        module = loaded;
        SetPopupListener(module->popups);
    }
}

}  // namespace forms::access
