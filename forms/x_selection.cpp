// Receiving selections and drops, and serving ours by the rules; see x_selection.h.
// FLTK 1.3.8 copies an incremental (INCR) transfer into a buffer it never
// allocated, and loses most of one that follows the ICCCM exactly; this does
// the requestor's side itself: convert the selection onto a private window's
// property, read it, and for INCR delete the property and read each chunk the
// owner puts there until a zero-length one.
#include "forms/x_selection.h"

// The toolkit's hidden window, which owns the selections it offers.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>

#include "forms/accessibility.h"

namespace forms::native {

namespace {

using Clock = std::chrono::steady_clock;

// The most a whole transfer may take, however its owner paces it: one that is
// not done by then has stopped answering, or drips too slowly to wait for.
constexpr auto kTransferLimit = std::chrono::seconds(5);
// More than any text a user means to paste; a larger selection is refused.
constexpr std::size_t kLargestSelection = std::size_t{64} << 20;

// The window that receives our transfers; never mapped, never the toolkit's.
Window requestor = 0;

Window Requestor(Display* display) {
    if (requestor == 0) {
        requestor = XCreateSimpleWindow(display, RootWindow(display, fl_screen), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(display, requestor, PropertyChangeMask);
    }
    return requestor;
}

// FLTK 1.3.8 serves our selections without looking at the request: asked with
// property None, as obsolete requestors ask, it writes to property None, and a
// target it does not serve (MULTIPLE, an image, a made-up atom) it answers as
// served without writing anything. Each request is put right before it gets
// there: property None becomes the target, as the ICCCM tells owners to treat
// obsolete requestors, and a target the toolkit does not serve is refused here.
int PutRequestRight(void* event, void*) {
    auto& request = static_cast<XEvent*>(event)->xselectionrequest;
    if (request.type != SelectionRequest) return 0;
    if (request.property == None) request.property = request.target;
    Display* display = request.display;
    static const Atom served[] = {
        XInternAtom(display, "TARGETS", False),       XInternAtom(display, "UTF8_STRING", False), XA_STRING,
        XInternAtom(display, "TEXT", False),          XInternAtom(display, "COMPOUND_TEXT", False),
        XInternAtom(display, "text/plain", False),    XInternAtom(display, "text/plain;charset=UTF-8", False),
        XInternAtom(display, "text/plain;charset=utf-8", False),
    };
    if (std::find(std::begin(served), std::end(served), request.target) != std::end(served)) return 0;
    XEvent refusal{};
    refusal.xselection.type = SelectionNotify;
    refusal.xselection.requestor = request.requestor;
    refusal.xselection.selection = request.selection;
    refusal.xselection.target = request.target;
    refusal.xselection.property = None;
    refusal.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &refusal);  // a requestor that is gone: absorbed
    return 1;
}

// While a transfer waits, the windows stay drawn and our own selections stay
// served: those events go to the toolkit now. Input and everything else stays
// queued for after the transfer, in its order.
void KeepAlive(Display* display) {
    XEvent event;
    bool exposed = false;
    for (const int type : {Expose, GraphicsExpose}) {
        while (XCheckTypedEvent(display, type, &event)) {
            fl_handle(event);
            exposed = true;
        }
    }
    for (const int type : {SelectionRequest, SelectionClear}) {
        while (XCheckTypedEvent(display, type, &event)) {
            if (!PutRequestRight(&event, nullptr)) fl_handle(event);
        }
    }
    if (exposed) Fl::flush();
}

// Waits for an event of the type on the window, leaving every other event queued
// for the toolkit.
bool WaitFor(Display* display, Window window, int type, XEvent& event, Clock::time_point deadline,
             const std::function<bool(const XEvent&)>& wanted) {
    for (;;) {
        while (XCheckTypedWindowEvent(display, window, type, &event)) {
            if (wanted(event)) return true;
        }
        KeepAlive(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        access::WaitForInput(ConnectionNumber(display), static_cast<int>(std::min<long long>(left, 50)));
    }
}

// Reads and deletes the whole property; its type goes to type.
bool ReadProperty(Display* display, Window window, Atom property, Atom& type, std::string& data) {
    data.clear();
    long offset = 0;
    for (;;) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* chunk = nullptr;
        constexpr long kLongs = 1L << 18;  // a megabyte a reply
        if (XGetWindowProperty(display, window, property, offset, kLongs, False, AnyPropertyType, &actual, &format,
                               &count, &after, &chunk) != Success) {
            return false;
        }
        type = actual;
        const std::size_t bytes = format == 32 ? count * sizeof(long) : count * static_cast<std::size_t>(format / 8);
        if (chunk != nullptr) {
            data.append(reinterpret_cast<const char*>(chunk), bytes);
            XFree(chunk);
        }
        if (after == 0 || data.size() > kLargestSelection) break;
        offset += static_cast<long>(count * static_cast<unsigned long>(format) / 32);
    }
    XDeleteProperty(display, window, property);
    XFlush(display);
    return data.size() <= kLargestSelection;
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string utf8;
    for (unsigned char c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// What one conversion gave: the text, or nothing with whether the owner merely
// refused the target (so that another one may be asked for).
struct Received {
    std::optional<std::string> text;
    bool refused = false;
};

Received Receive(Display* display, Window window, Atom selection, Atom target, Clock::time_point deadline) {
    const Atom property = XInternAtom(display, "VANTOREL_SELECTION", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    XDeleteProperty(display, window, property);
    XConvertSelection(display, selection, target, property, window, fl_event_time);
    XFlush(display);
    XEvent event;
    if (!WaitFor(display, window, SelectionNotify, event, deadline, [&](const XEvent& e) {
            return e.xselection.selection == selection;
        })) {
        return {};
    }
    if (event.xselection.property == None) return {std::nullopt, true};  // not as this target
    // The owner wrote the property before it notified: that change is old news.
    XEvent stale;
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &stale)) {
    }
    Atom type = None;
    std::string data;
    if (!ReadProperty(display, window, property, type, data)) return {};
    if (type != incr) return {data};
    // Incremental: deleting the property (done by the read) asks for the first
    // chunk; each new value is the next one, and an empty one ends the transfer.
    std::string whole;
    for (;;) {
        const bool arrived = WaitFor(display, window, PropertyNotify, event, deadline,
                                     [&](const XEvent& e) {
                                         return e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
                                     });
        if (!arrived || !ReadProperty(display, window, property, type, data)) return {};
        if (data.empty()) return {whole};
        whole += data;
        if (whole.size() > kLargestSelection) return {};
    }
}

// Our own selection is the toolkit's to hand over, without the server: it
// answers a paste request at once from its buffer.
class OwnSelection : public Fl_Widget {
public:
    OwnSelection() : Fl_Widget(0, 0, 0, 0) {}
    void draw() override {}
    int handle(int event) override {
        if (event != FL_PASTE) return 0;
        text.assign(Fl::event_text(), static_cast<std::size_t>(Fl::event_length()));
        return 1;
    }
    std::string text;
};

// The selection's text, from whoever owns it, within one time limit for the
// whole transfer. Our own comes from the toolkit's buffer.
std::optional<std::string> ReceiveFrom(Display* display, Atom selection, bool clipboard) {
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == None) return std::nullopt;
    if (owner == fl_message_window) {
        Fl_Group* const current = Fl_Group::current();
        Fl_Group::current(nullptr);
        OwnSelection own;
        Fl_Group::current(current);
        Fl::paste(own, clipboard ? 1 : 0);
        return own.text;
    }
    const Window window = Requestor(display);
    const auto deadline = Clock::now() + kTransferLimit;
    Received received = Receive(display, window, selection, XInternAtom(display, "UTF8_STRING", False), deadline);
    // Only an owner that refused UTF-8 is asked for Latin-1; one that failed or
    // went silent is not asked again, and neither is whoever owns it by now.
    if (received.refused) {
        received = Receive(display, window, selection, XA_STRING, deadline);
        if (received.text) received.text = Latin1ToUtf8(*received.text);
    }
    std::optional<std::string> text = std::move(received.text);
    // What an owner sends late, after a time-out, must not reach the toolkit: the
    // window goes, so that a late answer fails on the owner's side.
    if (!text) {
        XDestroyWindow(display, window);
        requestor = 0;
    }
    XSync(display, False);
    XEvent stale;
    while (XCheckWindowEvent(display, window, PropertyChangeMask, &stale) ||
           XCheckTypedWindowEvent(display, window, SelectionNotify, &stale)) {
    }
    return text;
}

}  // namespace

void ServeSelectionsByTheRules() { Fl::add_system_handler(PutRequestRight, nullptr); }

std::optional<std::string> ReceiveSelection(bool clipboard) {
    fl_open_display();
    return ReceiveFrom(fl_display, clipboard ? XInternAtom(fl_display, "CLIPBOARD", False) : XA_PRIMARY, clipboard);
}

std::optional<std::string> ReceiveDrop() {
    fl_open_display();
    // A drag out of our own window offers what it also made the primary
    // selection: the toolkit's drag owns the drop selection with that text.
    return ReceiveFrom(fl_display, XInternAtom(fl_display, "XdndSelection", False), false);
}

std::size_t LargestServableText() {
    fl_open_display();
    // The toolkit serves a selection in one property change: one request.
    const long words = XExtendedMaxRequestSize(fl_display) > 0 ? XExtendedMaxRequestSize(fl_display)
                                                               : XMaxRequestSize(fl_display);
    return static_cast<std::size_t>(std::max(0L, words * 4 - 4096));
}

}  // namespace forms::native
