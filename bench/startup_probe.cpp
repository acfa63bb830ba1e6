// Measures a desktop program's start-up: the time from starting it to the map of
// its top-level window (MapNotify on the root window), the time to its first
// complete frame (the first image of the window, read back from the screen over
// and over, that equals the one it settles on: labels and list text included),
// and its resident memory once it has gone idle. Prints one line per run:
// "<map milliseconds> <first-frame milliseconds> <kilobytes>".
// Usage: startup_probe RUNS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

// Idle: the resident size has not changed for a quarter of a second.
long IdleResidentKilobytes(pid_t pid) {
    long last = ResidentKilobytes(pid);
    for (int stable = 0; stable < 5;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = ResidentKilobytes(pid);
        stable = now == last ? stable + 1 : 0;
        last = now;
    }
    return last;
}

Window WaitForTopLevelMap(Display* display, double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
        }
        poll(&fd, 1, 1);
    }
    return None;
}

// A window read back before it is viewable is an error of no consequence here.
bool readFailed = false;
int NoteError(Display*, XErrorEvent*) {
    readFailed = true;
    return 0;
}

// The window's image as a hash; 0 when it cannot be read yet.
std::uint64_t WindowImage(Display* display, Window window) {
    XWindowAttributes attributes;
    readFailed = false;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 0;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (image == nullptr) return 0;
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the rows
    for (int y = 0; y < image->height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(image->data) + y * image->bytes_per_line;
        for (int i = 0; i < image->width * image->bits_per_pixel / 8; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
    }
    XDestroyImage(image);
    return readFailed ? 0 : hash;
}

// Reads the window's image until it has not changed for the settling time, and
// returns when it first showed that settled image.
bool WaitForSettledFrame(Display* display, Window window, double timeoutSeconds, Clock::time_point& first) {
    constexpr auto kSettling = std::chrono::milliseconds(400);
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::uint64_t shown = 0;
    Clock::time_point since = Clock::now();
    while (Clock::now() < deadline) {
        const auto taken = Clock::now();
        const std::uint64_t image = WindowImage(display, window);
        if (image != shown) {
            shown = image;
            since = taken;
        } else if (shown != 0 && Clock::now() - since >= kSettling) {
            first = since;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    char** program = argv + 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(NoteError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execv(program[0], program);
            _exit(127);
        }
        const Window window = WaitForTopLevelMap(display, 20);
        const auto mapped = Clock::now();
        Clock::time_point drawn;
        if (window == None || !WaitForSettledFrame(display, window, 20, drawn)) {
            std::fprintf(stderr, "%s mapped no window or drew none\n", program[0]);
            kill(child, SIGKILL);
            return 1;
        }
        const auto since = [&](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - start).count();
        };
        const long kilobytes = IdleResidentKilobytes(child);
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        XSync(display, True);  // drop the unmap and destroy events
        std::printf("%.3f %.3f %ld\n", since(mapped), since(drawn), kilobytes);
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
