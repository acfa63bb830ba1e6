// GLib's main context inside the toolkit's loop; see loop.h.
#include "forms/access/loop.h"

#include <FL/Fl.H>
#include <glib.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "forms/toolkit.h"

namespace forms::access::loop {

namespace {

// GLib's sources as the toolkit watches them.
struct Watch {
    std::vector<GPollFD> polls;
    std::vector<std::pair<int, gushort>> watched;  // descriptor and the conditions watched
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

void Nothing(FL_SOCKET, void*) {}
void NothingLater(void*) {}

// Before the toolkit waits: GLib's file descriptors join its watch, and GLib's
// next time-out becomes one of its time-outs. The iteration that tells them is
// finished here, dispatching whatever is ready already.
void PrepareGlib() {
    Watch& watch = TheWatch();
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return;
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint timeout = -1;
    watch.polls.resize(std::max<std::size_t>(watch.polls.size(), 8));
    for (;;) {
        const gint needed = g_main_context_query(context, priority, &timeout, watch.polls.data(),
                                                 static_cast<gint>(watch.polls.size()));
        const bool fits = static_cast<std::size_t>(needed) <= watch.polls.size();
        watch.polls.resize(static_cast<std::size_t>(needed));
        if (fits) break;
    }
    for (GPollFD& poll : watch.polls) poll.revents = 0;
    if (g_main_context_check(context, priority, watch.polls.data(), static_cast<gint>(watch.polls.size()))) {
        g_main_context_dispatch(context);
    }
    g_main_context_release(context);
    // A descriptor's conditions change too (writable is watched only while
    // output waits), so the watch follows both.
    std::vector<std::pair<int, gushort>> wanted;
    for (const GPollFD& poll : watch.polls) wanted.emplace_back(poll.fd, poll.events);
    if (wanted != watch.watched) {
        for (const auto& [fd, unused] : watch.watched) Fl::remove_fd(fd);
        for (const GPollFD& poll : watch.polls) {
            int when = 0;
            if (poll.events & G_IO_IN) when |= FL_READ;
            if (poll.events & G_IO_OUT) when |= FL_WRITE;
            if (poll.events & (G_IO_PRI | G_IO_ERR | G_IO_HUP)) when |= FL_EXCEPT;
            Fl::add_fd(poll.fd, when, Nothing);
        }
        watch.watched = wanted;
    }
    Fl::remove_timeout(NothingLater);
    if (timeout >= 0) Fl::add_timeout(timeout / 1000.0, NothingLater);
}

// After it: GLib runs what became ready, a bounded number of iterations.
void DispatchGlib() {
    GMainContext* context = g_main_context_default();
    for (int i = 0; i < 64 && g_main_context_iteration(context, FALSE); ++i) {
    }
}

// What the bus asked to run from the loop.
std::vector<std::function<void()>>& Soon() {
    static std::vector<std::function<void()>> soon;
    return soon;
}

// As a click of the mouse runs: what it raises reaches the application object
// before the loop waits again.
void RunWhatIsDue() {
    std::vector<std::function<void()>> due;
    due.swap(Soon());
    for (const auto& code : due) toolkit::Guarded(code);
}

}  // namespace

// Code the bus asked for while GLib was prepared runs without waiting for an
// event first: the toolkit's wait (or a timer within it) would hold it, and
// what it raises, until some event arrived.
void WaitForEvents() {
    // What became ready since the last dispatch (a reply read in along with
    // another message, a source added meanwhile) runs first: no descriptor would
    // wake the wait for it. A bridge started after the window's first frame,
    // with no more events coming, would otherwise not answer the registry.
    DispatchGlib();
    PrepareGlib();
    if (Soon().empty()) Fl::wait();
    else Fl::check();
    DispatchGlib();
    RunWhatIsDue();
}

void RunSoon(std::function<void()> code) { Soon().push_back(std::move(code)); }

}  // namespace forms::access::loop
