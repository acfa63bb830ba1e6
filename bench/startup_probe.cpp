// Measures a desktop program's start-up: the time from starting it to the map of
// its top-level window (MapNotify on the root window), and its resident memory
// once it has gone idle. Prints one line per run: "<milliseconds> <kilobytes>".
// Usage: startup_probe RUNS PROGRAM [ARGS...]
#include <X11/Xlib.h>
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

bool WaitForTopLevelMap(Display* display, double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) return true;
        }
        poll(&fd, 1, 5);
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
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execv(argv[2], argv + 2);
            _exit(127);
        }
        if (!WaitForTopLevelMap(display, 20)) {
            std::fprintf(stderr, "%s mapped no window\n", argv[2]);
            kill(child, SIGKILL);
            return 1;
        }
        const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const long kilobytes = IdleResidentKilobytes(child);
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        XSync(display, True);  // drop the unmap and destroy events
        std::printf("%.3f %ld\n", milliseconds, kilobytes);
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
