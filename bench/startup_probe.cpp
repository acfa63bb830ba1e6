// Measures a desktop program's start-up: the time from starting it to the map of
// its top-level window (MapNotify on the root window), the time to its first
// frame (a point of the window that the first drawing paints white, read back
// from the screen), and its resident memory once it has gone idle. Prints one
// line per run: "<map milliseconds> <first-frame milliseconds> <kilobytes>".
// Usage: startup_probe RUNS X Y PROGRAM [ARGS...]   (X, Y: the white point in the window)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Polls the point until it shows white: the program has drawn its first frame.
bool WaitForFirstFrame(Display* display, Window window, int x, int y, double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < deadline) {
        readFailed = false;
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        XSync(display, False);
        if (image != nullptr) {
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if (!readFailed && (pixel & 0xffffff) == 0xffffff) return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s RUNS X Y PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]), pointX = std::atoi(argv[2]), pointY = std::atoi(argv[3]);
    char** program = argv + 4;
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
        if (window == None || !WaitForFirstFrame(display, window, pointX, pointY, 20)) {
            std::fprintf(stderr, "%s mapped no window or drew none\n", program[0]);
            kill(child, SIGKILL);
            return 1;
        }
        const auto drawn = Clock::now();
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
