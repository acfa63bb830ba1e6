// Serving our selections to other programs by the rules; see x_selection.h.
// The toolkit owns and serves them; requests it answers wrongly are put right
// here first, and what it does not serve at all is served or refused here.
#include "forms/x11/x_selection.h"

// The toolkit's hidden window, which owns the selections it offers.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "forms/x11/x_reply.h"
#include "forms/x11/x_selection_parts.h"

namespace forms::native {

namespace {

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

// When we took the primary selection [0] and the clipboard [1], in the
// server's time (what a requestor asking for TIMESTAMP is told), and what we
// offered there.
Time ownedSince[2] = {CurrentTime, CurrentTime};
std::string offered[2];

// The targets we answer for a selection of ours, as TARGETS lists them: the
// text targets the toolkit serves, and those served here.
std::vector<Atom> OfferedTargets(Display* display) {
    return {XInternAtom(display, "TARGETS", False), XInternAtom(display, "TIMESTAMP", False),
            XInternAtom(display, "MULTIPLE", False), XInternAtom(display, "UTF8_STRING", False), XA_STRING,
            XInternAtom(display, "TEXT", False)};
}

// Which selection of ours a request is for: 1 the clipboard, 0 the primary
// selection, -1 one we do not own (the toolkit's drag, or one another program
// has taken since).
int OwnedSelection(const XSelectionRequestEvent& request) {
    Display* display = request.display;
    const int which = request.selection == XInternAtom(display, "CLIPBOARD", False) ? 1
                      : request.selection == XA_PRIMARY                            ? 0
                                                                                   : -1;
    if (which < 0 || XGetSelectionOwner(display, request.selection) != fl_message_window) return -1;
    return which;
}

void Notify(const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(request.display, request.requestor, False, NoEventMask, &reply);  // a requestor that is gone: absorbed
}

// Writes the selection (1 the clipboard, 0 the primary selection) as target to
// the requestor's property; false when the target is not one we give. The text
// is taken from the toolkit once, when a target first needs it.
bool Convert(const XSelectionRequestEvent& request, int which, Atom target, Atom property,
             std::optional<std::string>& text) {
    Display* display = request.display;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom textTargets[] = {utf8, XA_STRING, XInternAtom(display, "TEXT", False),
                                XInternAtom(display, "text/plain;charset=utf-8", False),
                                XInternAtom(display, "text/plain;charset=UTF-8", False)};
    if (target == XInternAtom(display, "TARGETS", False)) {
        const std::vector<Atom> listed = OfferedTargets(display);
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(listed.data()), static_cast<int>(listed.size()));
    } else if (target == XInternAtom(display, "TIMESTAMP", False)) {
        const long since = static_cast<long>(ownedSince[which]);
        XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&since), 1);
    } else if (std::find(std::begin(textTargets), std::end(textTargets), target) != std::end(textTargets)) {
        if (!text) text = selection::OwnText(which == 1);
        XChangeProperty(display, request.requestor, property, target == XA_STRING ? XA_STRING : utf8, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text->data()),
                        static_cast<int>(text->size()));
    } else {
        return false;
    }
    return true;
}

// A request for several targets at once (MULTIPLE), which clipboard managers
// make to save the clipboard of a program that exits: the request's property
// (which may be named as the target is, MULTIPLE) lists pairs of a target and a
// property; each target is converted into its property, and a pair we cannot
// convert gets None for its property, as the ICCCM asks. False when the
// request names no pairs (then it is refused).
bool ServeMultiple(const XSelectionRequestEvent& request, int which) {
    Display* display = request.display;
    const auto listed = GetProperty(display, request.requestor, request.property, 0, 1024);
    if (!listed || listed->format != 32 || listed->count < 2) return false;
    std::vector<long> pairs = listed->Longs();
    std::optional<std::string> text;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto target = static_cast<Atom>(pairs[i]), property = static_cast<Atom>(pairs[i + 1]);
        if (property != None && !Convert(request, which, target, property, text)) pairs[i + 1] = None;
    }
    XChangeProperty(display, request.requestor, request.property, listed->type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    Notify(request, request.property);
    return true;
}

}  // namespace

namespace selection {

// The text of the clipboard (or the primary selection) that we own.
std::string OwnText(bool clipboard) {
    Fl_Group* const current = Fl_Group::current();
    Fl_Group::current(nullptr);
    OwnSelection own;
    Fl_Group::current(current);
    Fl::paste(own, clipboard ? 1 : 0);
    return own.text;
}

// FLTK 1.3.8 serves our selections without looking at the request: asked with
// property None, as obsolete requestors ask, it writes to property None, and a
// target it does not serve (MULTIPLE, TIMESTAMP, an image, a made-up atom) it
// answers as served without writing anything; its TARGETS leaves out TARGETS
// itself and what it does not serve. Each request is put right before it gets
// there: property None becomes the target, as the ICCCM tells owners to treat
// obsolete requestors; TARGETS, TIMESTAMP and MULTIPLE of a selection we own
// are served here, the toolkit's text targets left to it, and any other target
// refused here.
int PutRequestRight(void* event, void*) {
    auto& request = static_cast<XEvent*>(event)->xselectionrequest;
    if (request.type != SelectionRequest) return 0;
    Display* display = request.display;
    // MULTIPLE names its pairs in a property of the requestor's: without one there are none.
    const bool multiple = request.target == XInternAtom(display, "MULTIPLE", False) && request.property != None;
    if (request.property == None) request.property = request.target;
    static const Atom here[] = {XInternAtom(display, "TARGETS", False), XInternAtom(display, "TIMESTAMP", False)};
    if (std::find(std::begin(here), std::end(here), request.target) != std::end(here) || multiple) {
        const int which = OwnedSelection(request);
        std::optional<std::string> text;
        if (which >= 0) {
            if (multiple) {
                if (ServeMultiple(request, which)) return 1;
            } else if (Convert(request, which, request.target, request.property, text)) {
                Notify(request, request.property);
                return 1;
            }
        }
    }
    static const Atom toolkits[] = {
        XInternAtom(display, "TARGETS", False),       XInternAtom(display, "UTF8_STRING", False), XA_STRING,
        XInternAtom(display, "TEXT", False),          XInternAtom(display, "COMPOUND_TEXT", False),
        XInternAtom(display, "text/plain", False),    XInternAtom(display, "text/plain;charset=UTF-8", False),
        XInternAtom(display, "text/plain;charset=utf-8", False),
    };
    if (std::find(std::begin(toolkits), std::end(toolkits), request.target) != std::end(toolkits)) return 0;
    Notify(request, None);
    return 1;
}

}  // namespace selection

void ServeSelectionsByTheRules() {
    Fl::add_system_handler(selection::PutRequestRight, nullptr);
    Fl::add_system_handler(selection::DrainAbandoned, nullptr);
}

void OfferSelection(const std::string& text, bool clipboard) {
    fl_open_display();
    // The toolkit takes the selection at the time of the event being handled;
    // the ICCCM asks for a real time, never CurrentTime, and before any event
    // has told one that is the server's.
    if (fl_event_time == CurrentTime) fl_event_time = selection::ServerTime(fl_display);
    Fl::copy(text.c_str(), static_cast<int>(text.size()), clipboard ? 1 : 0);
    ownedSince[clipboard ? 1 : 0] = fl_event_time;
    offered[clipboard ? 1 : 0] = text;
}

void KeepPrimaryThrough(const std::function<void()>& step) {
    fl_open_display();
    // FLTK 1.3's text editor empties the primary selection at each caret move
    // and undo (a copy of nothing, at the event's time): it takes it from the
    // program that holds it and then offers nothing, so that a paste of it
    // anywhere finds no text. Its claim is made here at a time before any
    // owner's, which the server ignores; and where the primary selection is
    // still ours, the toolkit is handed back the text we offered.
    const unsigned long eventTime = fl_event_time;
    fl_event_time = 1;
    try {
        step();
    } catch (...) {
        fl_event_time = eventTime;
        throw;
    }
    if (XGetSelectionOwner(fl_display, XA_PRIMARY) == fl_message_window) {
        if (offered[0].empty()) {
            XSetSelectionOwner(fl_display, XA_PRIMARY, None, eventTime);  // ours only by the toolkit's claim
        } else {
            fl_event_time = ownedSince[0];
            Fl::copy(offered[0].c_str(), static_cast<int>(offered[0].size()), 0);
        }
    }
    fl_event_time = eventTime;
}

std::size_t LargestServableText() {
    fl_open_display();
    // The toolkit serves a selection in one property change: one request.
    const long words = XExtendedMaxRequestSize(fl_display) > 0 ? XExtendedMaxRequestSize(fl_display)
                                                               : XMaxRequestSize(fl_display);
    return static_cast<std::size_t>(std::max(0L, words * 4 - 4096));
}

}  // namespace forms::native
