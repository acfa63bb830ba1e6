// Receiving selections and drops from other programs, and asking them (a
// clipboard manager, the server) what a requestor asks; see x_selection.h.
// FLTK 1.3.8 copies an incremental (INCR) transfer into a buffer it never
// allocated, and loses most of one that follows the ICCCM exactly; this does
// the requestor's side itself: convert the selection onto a private window's
// property, read it, and for INCR delete the property and read each chunk the
// owner puts there until a zero-length one.
#include "forms/x11/x_selection.h"

// The toolkit's hidden window, which owns the selections it offers.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <vector>

#include "forms/rules/utf8.h"
#include "forms/x11/primary_selection.h"
#include "forms/x11/x_reply.h"
#include "forms/x11/x_selection_parts.h"

namespace forms::native {

namespace {

using toolkit::Clock;

// A transfer is judged by its headway, not by the clock alone: it may take this
// long plus the time the bytes it has already delivered earn at the slowest
// pace we wait for (an honest owner on a small board, several times slower
// than a desktop's), never more than the ceiling, and it has stopped answering
// when the owner is silent for the stall limit between pieces. An owner that
// drips a byte now and then earns almost nothing and gives up at the limit.
constexpr auto kTransferLimit = std::chrono::seconds(5);
constexpr double kSlowestPace = 32 * 1024;  // bytes a second
constexpr auto kStallLimit = std::chrono::seconds(3);
constexpr auto kTransferCeiling = std::chrono::seconds(60);
// An owner that is busy sending another program a transfer in pieces may drop
// our request unanswered (xclip does, while weston's window manager copies the
// clipboard from it): one that has not answered at all is asked again at this
// interval, within the limit for its answer, so that its text arrives soon
// after it is free. The requests asked before stay open: an owner on a busy or
// slow machine may answer each later than the next is asked.
constexpr auto kReaskInterval = std::chrono::milliseconds(250);
// What the edit menu waits for an owner to say which targets it offers.
constexpr auto kTargetsLimit = std::chrono::milliseconds(400);
// What the exit waits for a clipboard manager to take our text.
constexpr auto kHandOverLimit = std::chrono::seconds(3);
// More than any text a user means to paste; a larger selection is refused.
constexpr std::size_t kLargestSelection = std::size_t{64} << 20;
// A property is read in pieces of this many bytes: a reply of a megabyte that
// Xlib cannot allocate ends the program in Xlib, one this small does not.
constexpr long kPieceBytes = 64 * 1024;

// The window that receives our transfers; never mapped, never the toolkit's.
Window requestor = 0;

Window Requestor(Display* display) {
    if (requestor == 0) {
        requestor = XCreateSimpleWindow(display, RootWindow(display, fl_screen), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(display, requestor, PropertyChangeMask);
    }
    return requestor;
}

void DrainAbandonedNow(Display* display);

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
            if (selection::PutRequestRight(&event, nullptr)) continue;
            // Handed to the toolkit straight, past its system handlers: the
            // controls hear here that another program took the primary selection.
            NoticePrimaryLoss(&event, nullptr);
            fl_handle(event);
        }
    }
    // An owner that sends one transfer at a time may be answering a request we
    // have since asked again: its pieces are taken as they come, so that it
    // gets to ours.
    DrainAbandonedNow(display);
    if (exposed) Fl::flush();
}

// Waits for an event of the type on the window, leaving every other event queued
// for the toolkit; the windows are kept alive meanwhile.
bool AwaitReply(Display* display, Window window, int type, XEvent& event, Clock::time_point deadline,
                const std::function<bool(const XEvent&)>& wanted) {
    return WaitForEvent(display, window, type, event, deadline, wanted, std::chrono::milliseconds(50),
                        [display] { KeepAlive(display); });
}

// Reads and deletes the whole property, in pieces; its type goes to type. False
// when it cannot be read or is larger than any selection we take; the property
// is deleted all the same. Memory that runs short throws std::bad_alloc before
// the text is half read: the size is known from the first piece.
bool ReadProperty(Display* display, Window window, Atom property, Atom& type, std::string& data) {
    data.clear();
    bool whole = true;
    long offset = 0;
    for (;;) {
        const auto piece = GetProperty(display, window, property, offset, kPieceBytes / 4);
        if (!piece) {
            whole = false;
            break;
        }
        type = piece->type;
        if (offset == 0) {
            if (piece->bytes.size() + piece->after > kLargestSelection) {
                whole = false;
                break;
            }
            data.reserve(piece->bytes.size() + piece->after);
        }
        data += piece->bytes;
        if (piece->after == 0 || piece->count == 0) break;
        offset += static_cast<long>(piece->count * static_cast<unsigned long>(piece->format) / 32);
    }
    XDeleteProperty(display, window, property);
    XFlush(display);
    return whole;
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string utf8;
    for (unsigned char c : text) AppendUtf8(utf8, c);  // Latin-1 bytes are the first 256 code points
    return utf8;
}

// ----- transfers we gave up or refused

// A transfer we gave up or refused is not simply dropped: an owner that sends in
// pieces waits for each piece to be taken, and one that does not watch for our
// window to go would wait for good (and serve nobody else meanwhile). Its window
// stays, each piece it still sends is deleted unread, and the window goes at the
// end of the transfer (an empty piece), when the owner has been silent for the
// stall limit, or at the drain limit, so that a dripping owner sees it go.
constexpr auto kDrainLimit = std::chrono::seconds(5);

struct Abandoned {
    Window window;
    Atom property;
    Clock::time_point since;
    Clock::time_point heard;
};
std::vector<Abandoned> abandoned;

void CheckAbandoned(void*) {
    const auto now = Clock::now();
    std::erase_if(abandoned, [&](const Abandoned& transfer) {
        if (now - transfer.heard < kStallLimit && now - transfer.since < kDrainLimit) return false;
        XDestroyWindow(fl_display, transfer.window);
        return true;
    });
    XFlush(fl_display);
    if (!abandoned.empty()) Fl::repeat_timeout(0.25, CheckAbandoned);
}

void Abandon(Display* display, Window window, Atom property) {
    if (window == requestor) requestor = 0;  // the next transfer gets a window of its own
    XDeleteProperty(display, window, property);  // an owner waiting for it to go sends on
    XFlush(display);
    const auto now = Clock::now();
    abandoned.push_back({window, property, now, now});
    if (!Fl::has_timeout(CheckAbandoned)) Fl::add_timeout(0.25, CheckAbandoned);
}

// The abandoned transfer that the event is news of, if any.
std::vector<Abandoned>::iterator AbandonedFor(const XEvent& e) {
    const Window window = e.type == PropertyNotify ? e.xproperty.window : e.type == SelectionNotify ? e.xselection.requestor : 0;
    if (window == 0) return abandoned.end();
    return std::find_if(abandoned.begin(), abandoned.end(),
                        [&](const Abandoned& transfer) { return transfer.window == window; });
}

}  // namespace

int selection::DrainAbandoned(void* event, void*) {
    const XEvent& e = *static_cast<XEvent*>(event);
    const auto found = AbandonedFor(e);
    if (found == abandoned.end()) return 0;
    const Window window = found->window;
    if (e.type == PropertyNotify && e.xproperty.atom == found->property && e.xproperty.state == PropertyNewValue) {
        Display* display = e.xproperty.display;
        const TProperty piece = GetProperty(display, window, found->property, 0, 0).value_or(TProperty{});
        found->heard = Clock::now();
        if (piece.type == None) return 1;  // deleted already: an old notice
        if (piece.after == 0 && piece.type != XInternAtom(display, "INCR", False)) {  // the empty piece: the owner is done
            XDestroyWindow(display, window);
            abandoned.erase(found);
        } else {
            XDeleteProperty(display, window, found->property);
        }
        XFlush(display);
    }
    return 1;
}

namespace {

// Drains what has come for abandoned transfers, leaving every other event queued.
void DrainAbandonedNow(Display* display) {
    const auto forAbandoned = [](Display*, XEvent* event, XPointer) -> Bool {
        return AbandonedFor(*event) != abandoned.end();
    };
    XEvent event;
    while (XCheckIfEvent(display, &event, forAbandoned, nullptr)) selection::DrainAbandoned(&event, nullptr);
}

// ----- receiving

// What one conversion gave: the text; or nothing, with whether the owner merely
// refused the target (so that another one may be asked for) or the transfer
// failed (and was abandoned).
struct Received {
    std::optional<std::string> text;
    bool refused = false;
};

// How long an incremental transfer that began at started may go on, having
// delivered so many bytes, the last piece at heard.
Clock::time_point IncrementalDeadline(Clock::time_point started, std::size_t delivered, Clock::time_point heard) {
    const auto earned = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(delivered) / kSlowestPace));
    return std::min({started + kTransferLimit + earned, started + kTransferCeiling, heard + kStallLimit});
}

// Which of the windows asked on the owner has answered by the deadline (0 for
// none), with its answer in event. An answer on an earlier one is seen within
// a step of the wait on the newest.
constexpr auto kAnswerStep = std::chrono::milliseconds(50);
Window AnsweredOn(Display* display, const std::vector<Window>& asked, Atom selection, XEvent& event,
                  Clock::time_point deadline) {
    const auto ours = [&](const XEvent& e) { return e.xselection.selection == selection; };
    for (;;) {
        for (const Window window : asked) {
            if (AwaitReply(display, window, SelectionNotify, event, Clock::now(), ours)) return window;
        }
        if (AwaitReply(display, asked.back(), SelectionNotify, event, std::min(deadline, Clock::now() + kAnswerStep),
                       ours)) {
            return asked.back();
        }
        if (Clock::now() >= deadline) return 0;
    }
}

// Converts the selection to target on our requestor window; the owner must
// answer by answerBy. A transfer that fails is abandoned here; std::bad_alloc
// leaves it for the caller to abandon (the requestor window is still the one).
Received Receive(Display* display, Atom selection, Atom target, Clock::time_point answerBy) {
    const Atom property = XInternAtom(display, "VANTOREL_SELECTION", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    // Each request asked again comes from a window of its own, so that a late
    // answer to an earlier one cannot mix with its answer. The first answer on
    // any of them is taken; the others are abandoned, and their answers drained.
    std::vector<Window> asked;
    Window window = 0;
    XEvent event;
    while (window == 0) {
        if (Clock::now() >= answerBy) {
            for (const Window unanswered : asked) Abandon(display, unanswered, property);
            return {};
        }
        if (!asked.empty()) requestor = 0;  // the next request gets a window of its own
        asked.push_back(Requestor(display));
        XDeleteProperty(display, asked.back(), property);
        XConvertSelection(display, selection, target, property, asked.back(), fl_event_time);
        XFlush(display);
        window = AnsweredOn(display, asked, selection, event, std::min(answerBy, Clock::now() + kReaskInterval));
    }
    for (const Window unanswered : asked) {
        if (unanswered != window) Abandon(display, unanswered, property);
    }
    requestor = window;
    // The transfer's own limits count from the answer: an owner that was busy
    // before it came is not hurried for it.
    const auto started = Clock::now();
    const auto fail = [&]() -> Received {
        Abandon(display, window, property);
        return {};
    };
    if (event.xselection.property == None) return {std::nullopt, true};  // not as this target
    // The owner wrote the property before it notified: that change is old news.
    XEvent stale;
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &stale)) {
    }
    Atom type = None;
    std::string data;
    if (!ReadProperty(display, window, property, type, data)) return fail();
    if (type != incr) return {std::move(data)};
    // Incremental: deleting the property (done by the read) asks for the first
    // piece; each new value is the next one, and an empty one ends the transfer.
    // The size announced is at least what comes: more than we take is refused
    // at once, and room for it is made before the first piece.
    long announced = 0;
    if (data.size() >= sizeof announced) std::memcpy(&announced, data.data(), sizeof announced);
    if (announced < 0) announced = 0;
    if (static_cast<unsigned long>(announced) > kLargestSelection) return fail();
    std::string whole;
    whole.reserve(static_cast<std::size_t>(announced));
    for (auto heard = Clock::now();;) {
        const bool arrived = AwaitReply(display, window, PropertyNotify, event,
                                        IncrementalDeadline(started, whole.size(), heard), [&](const XEvent& e) {
                                            return e.xproperty.atom == property &&
                                                   e.xproperty.state == PropertyNewValue;
                                        });
        if (!arrived || !ReadProperty(display, window, property, type, data)) return fail();
        heard = Clock::now();
        if (data.empty()) return {std::move(whole)};
        if (whole.size() + data.size() > kLargestSelection) return fail();
        whole += data;
    }
}

// The selection's text, from whoever owns it, within the limits for the whole
// transfer. Our own comes from the toolkit's buffer.
std::optional<std::string> ReceiveFrom(Display* display, Atom selection, bool clipboard) {
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == None) return std::nullopt;
    if (owner == fl_message_window) return selection::OwnText(clipboard);
    const auto answerBy = Clock::now() + kTransferLimit;
    Received received;
    try {
        received = Receive(display, selection, XInternAtom(display, "UTF8_STRING", False), answerBy);
        // Only an owner that refused UTF-8 is asked for Latin-1; one that failed or
        // went silent is not asked again, and neither is whoever owns it by now.
        if (received.refused) {
            received = Receive(display, selection, XA_STRING, answerBy);
            if (received.text) received.text = Latin1ToUtf8(*received.text);
        }
    } catch (const std::bad_alloc&) {
        received = {};
        Abandon(display, Requestor(display), XInternAtom(display, "VANTOREL_SELECTION", False));
        throw std::runtime_error("There is not enough memory to receive the pasted text. Nothing was changed");
    }
    if (!received.text) return std::nullopt;  // the window is abandoned, its late news its own
    const Window window = Requestor(display);
    XSync(display, False);
    XEvent stale;
    while (XCheckWindowEvent(display, window, PropertyChangeMask, &stale) ||
           XCheckTypedWindowEvent(display, window, SelectionNotify, &stale)) {
    }
    return received.text;
}

Atom SelectionAtom(bool clipboard) { return clipboard ? XInternAtom(fl_display, "CLIPBOARD", False) : XA_PRIMARY; }

}  // namespace

namespace selection {

// The server's time now, as the time of a change to a property of our window;
// CurrentTime when the server does not say within a moment.
Time ServerTime(Display* display) {
    const Window window = Requestor(display);
    const Atom property = XInternAtom(display, "VANTOREL_TIME", False);
    XChangeProperty(display, window, property, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XFlush(display);
    XEvent event;
    const bool told = AwaitReply(display, window, PropertyNotify, event, Clock::now() + kTargetsLimit,
                                 [&](const XEvent& e) { return e.xproperty.atom == property; });
    return told ? event.xproperty.time : CurrentTime;
}

}  // namespace selection

std::optional<std::string> ReceiveSelection(bool clipboard) {
    fl_open_display();
    return ReceiveFrom(fl_display, SelectionAtom(clipboard), clipboard);
}

std::optional<std::string> ReceiveDrop() {
    fl_open_display();
    // A drag out of our own window offers what it also made the primary
    // selection: the toolkit's drag owns the drop selection with that text.
    return ReceiveFrom(fl_display, XInternAtom(fl_display, "XdndSelection", False), false);
}

bool MayOfferText(bool clipboard) {
    fl_open_display();
    Display* display = fl_display;
    const Atom selection = SelectionAtom(clipboard);
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == None) return false;
    if (owner == fl_message_window) return true;  // we offer only text
    Received received;
    try {
        received = Receive(display, selection, XInternAtom(display, "TARGETS", False), Clock::now() + kTargetsLimit);
    } catch (const std::bad_alloc&) {
        Abandon(display, Requestor(display), XInternAtom(display, "VANTOREL_SELECTION", False));
        return true;
    }
    // An owner that does not list its targets, or not in time, may still give
    // text: a paste asks it, within its own limits.
    if (!received.text) return true;
    const std::string& list = *received.text;
    const Atom text[] = {XInternAtom(display, "UTF8_STRING", False), XA_STRING};  // what a paste asks for
    for (std::size_t at = 0; at + sizeof(long) <= list.size(); at += sizeof(long)) {
        long atom = 0;
        std::memcpy(&atom, list.data() + at, sizeof atom);
        if (std::find(std::begin(text), std::end(text), static_cast<Atom>(atom)) != std::end(text)) return true;
    }
    return false;
}

bool HandClipboardToManager() {
    if (fl_display == nullptr) return true;
    Display* display = fl_display;
    const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    if (XGetSelectionOwner(display, SelectionAtom(true)) != fl_message_window ||
        XGetSelectionOwner(display, manager) == None) {
        return true;
    }
    // After the freedesktop convention: convert the manager's selection to
    // SAVE_TARGETS with a property that lists the targets to save; the manager
    // converts each of them from us and then says it is done. The toolkit
    // answers its requests while this waits.
    const Window window = Requestor(display);
    const Atom property = XInternAtom(display, "VANTOREL_SAVE_TARGETS", False);
    const Atom targets[] = {XInternAtom(display, "UTF8_STRING", False), XA_STRING};
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), static_cast<int>(std::size(targets)));
    XConvertSelection(display, manager, XInternAtom(display, "SAVE_TARGETS", False), property, window,
                      fl_event_time != 0 ? fl_event_time : CurrentTime);
    XFlush(display);
    XEvent event;
    // A manager that could not save them answers with property None.
    return AwaitReply(display, window, SelectionNotify, event, Clock::now() + kHandOverLimit,
                      [&](const XEvent& e) { return e.xselection.selection == manager; }) &&
           event.xselection.property != None;
}

}  // namespace forms::native
