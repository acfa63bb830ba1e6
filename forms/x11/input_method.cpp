// The X input method, opened by us rather than by the toolkit; see input_method.h.
//
// FLTK 1.3.8 and 1.3.11 open the input method inside fl_open_display: XOpenIM
// reads the locale's Compose table (some 10 ms in a UTF-8 locale) and the toolkit
// then builds a font set for preedit (XCreateFontSet, as long again), all before
// the first frame. XOpenIM also waits without a limit for the server XMODIFIERS
// names (@im=NAME): one that registered and never answers, or a stopped one,
// keeps the window from ever appearing. The toolkit tries again, as blindly, on
// every EnterNotify while it has no input method, and on the DestroyNotify of
// any window it does not know while it has an input context.
//
// So the toolkit is given locale modifiers that name a server nobody registers:
// each XOpenIM of its own fails at once, and its input method (its static
// fl_xim_im) stays unset, which keeps it from building contexts or font sets of
// its own. The program opens the input method itself when a text control first
// has the keyboard (after the first frame) or a key arrives; a named server must
// first answer a selection request within a short limit, else it is passed over
// for this run with one line on standard error and Xlib's own input method (dead
// keys and the Compose key) serves instead. The context reaches the toolkit
// through fl_xim_ic, through which the toolkit filters every event and looks up
// every key, and which it clears whenever it tries to open an input method: it
// is handed over again before every event. DestroyNotify of windows the toolkit
// does not know stops here, after Xlib has seen it (a server's window that
// closes tells Xlib the server is gone; then Xlib's own input method takes over
// at the next key).
//
// A server that answered may still stop answering, or die, while Xlib waits for
// its reply to a key it was sent (uim-xim dies so on a display without core
// fonts, when it cannot make a font set for its preedit). Xlib waits in
// XIfEvent, without a limit; the program's XIfEvent below bounds the waits whose
// predicate is Xlib's input-method one, and ends a wait that the server leaves
// unanswered for the limit, or whose server's window is destroyed meanwhile, as
// a failed exchange. That server is passed over as above, and its input method
// is left alone for good (closing it would wait on it again).
//
// Where the server supports it, the context composes on the spot, as GTK's
// does: the server sends what it composes change by change (Xlib's preedit
// callbacks, text in the locale's multibyte encoding), and the text control that
// has the keyboard draws it at its caret itself; no font set is needed. Xlib
// gives XNSpotLocation no use in that style (its table of attributes drops it
// unsent): a server places its candidates at the bottom-left corner of the
// context's focus window (ibus) or client window (uim-xim). So, as GTK gives
// each text widget a window of its own, that context's client and focus window
// is an input-only child of the toolkit's window, never mapped, whose corner is
// moved to the foot of the caret and set again (the server reads its place
// then) before a key when the caret moved. Xlib filters keys for the context on
// that window only, and the keys come to the toolkit's: each is filtered there
// first as the child's, and what the server puts back on the child (a commit, a
// key it did not take) goes on to the toolkit as its own window's.
// When the keyboard leaves the control, what was being composed there is given
// up: the toolkit resets the context whenever the focus moves (Fl::focus, by
// XmbResetIC, what the server hands back not typed), and nothing shows.
//
// Else, where the server supports it, the context is over-the-spot: the server shows
// what is being composed, and its candidates, at the spot given, which follows
// the caret of the text control that has the keyboard (set before each key, when
// it moved, and again once the server has the keys: a window it opens for them
// may take only a spot given after it opened). Xlib requires a font set for that
// style, made only then: Xlib's own input method, which composes nothing on the
// screen, keeps the root style.
#include "forms/x11/input_method.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "forms/rules/composition.h"
#include "forms/toolkit/loop.h"
#include "forms/toolkit/toolkit.h"
#include "forms/x11/x_reply.h"

// The toolkit's input context: exported, not declared in its headers.
extern XIC fl_xim_ic;

namespace forms::native {

namespace {

using toolkit::Clock;
using Predicate = Bool (*)(Display*, XEvent*, XPointer);

// How long a named input-method server may take to answer: a live one answers
// in a millisecond or two even on a loaded machine.
constexpr auto kAnswerLimit = std::chrono::milliseconds(500);

// What the toolkit's own attempts to open an input method are made with.
constexpr char kNobodysServer[] = "@im=vantorel-opens-its-own";
// Xlib's own input method: the Compose table, no server.
constexpr char kXlibsOwn[] = "@im=none";

constexpr XIMStyle kRootStyle = XIMPreeditNothing | XIMStatusNothing;
constexpr XIMStyle kOverTheSpot = XIMPreeditPosition | XIMStatusNothing;
// On the spot, with whichever status the server offers that asks nothing of us.
constexpr XIMStyle kOnTheSpot[] = {XIMPreeditCallbacks | XIMStatusNothing, XIMPreeditCallbacks | XIMStatusNone};

struct State {
    std::string program;
    std::string userModifiers;  // as XMODIFIERS gave them
    std::string server;         // the server in use; "" for none or Xlib's own
    Window serverWindow = None;  // its window, whose end tells it has gone
    std::vector<Window> serverWindows;  // every window of it Xlib talks to
    std::vector<Window> goneWindows;    // those of servers passed over
    XIM im = nullptr;
    XIC ic = nullptr;
    Window focusWindow = None;
    Window spotWindow = None;  // the on-the-spot context's client and focus window, at the caret
    Window spotParent = None;  // the toolkit's window it lies in
    bool wanted = false;      // a text control has had the keyboard
    bool drawn = false;       // the first frame is on the screen
    bool tried = false;       // opened, or found unusable, for this run
    bool passedOver = false;  // the named server is not asked again in this run
    bool lost = false;        // the server in use left a wait of Xlib's unanswered
    bool leftAlone = false;   // an input method of a lost server is still registered with Xlib
    XFontSet fontSet = nullptr;
    bool overTheSpot = false;
    bool onTheSpot = false;
    XPoint spot{-1, -1};
    bool keysSent = false;  // keys went to the server since the spot was last given
    const void* typing = nullptr;  // the text control whose caret is followed
    TCaretSpot typingSpot;
    void (*warning)(const char*, ...) = nullptr;  // the toolkit's, while it opens the display
};

State& The() {
    static State state;
    return state;
}

void Quiet(const char*, ...) {}

// The server the modifiers name, if any: "" for none, Xlib's own, or the default.
std::string ServerName(const std::string& modifiers) {
    const std::size_t at = modifiers.find("@im=");
    if (at == std::string::npos) return "";
    const std::size_t start = at + 4, end = modifiers.find('@', start);
    const std::string name = modifiers.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return name == "none" || name == "local" ? "" : name;
}

void PassOver(const std::string& server, const char* why) {
    State& state = The();
    state.passedOver = true;
    state.goneWindows.insert(state.goneWindows.end(), state.serverWindows.begin(), state.serverWindows.end());
    state.serverWindows.clear();
    std::fprintf(stderr, "%s: passing over the input method \"%s\", which %s\n", state.program.c_str(),
                 server.empty() ? "default" : server.c_str(), why);
}

// The server in use stopped answering or went away: said once, and its input
// method is replaced before the next event (not now: Xlib is still inside it).
void Lose(const char* why) {
    State& state = The();
    if (state.lost) return;
    state.lost = true;
    PassOver(state.server, why);
}

enum class Server { Answers, NotRunning, Silent };

// Asks the server's selection owner for its locales, as Xlib's first step does,
// and waits for the answer within the limit, taking only that one event.
Server AskServer(Display* display, const std::string& name, Window& owner) {
    const Atom selection = XInternAtom(display, ("@server=" + name).c_str(), False);
    owner = XGetSelectionOwner(display, selection);
    if (owner == None) return Server::NotRunning;
    const Atom locales = XInternAtom(display, "LOCALES", False);
    const Window probe = XCreateSimpleWindow(display, RootWindow(display, fl_screen), -10, -10, 1, 1, 0, 0, 0);
    XConvertSelection(display, selection, locales, locales, probe, CurrentTime);
    XFlush(display);
    XEvent event;
    const bool answered = WaitForEvent(display, probe, SelectionNotify, event, Clock::now() + kAnswerLimit,
                                       [](const XEvent&) { return true; });
    XDestroyWindow(display, probe);
    return answered ? Server::Answers : Server::Silent;
}

// Watches the server's window for its end, beside what Xlib watches it for.
void WatchServerWindow(Display* display, Window window) {
    XWindowAttributes attributes;
    if (window != None && XGetWindowAttributes(display, window, &attributes)) {
        XSelectInput(display, window, attributes.your_event_mask | StructureNotifyMask);
    }
}

void Open();
void EndComposition();

// Xlib calls this when the server goes away between waits: its input method
// and context are then no longer usable, and Xlib frees them itself. One left
// alone before may go so too.
void InputMethodGone(XIM im, XPointer, XPointer) {
    State& state = The();
    if (im != state.im) return;
    PassOver(state.server, "has gone away");
    EndComposition();
    state.im = nullptr;
    state.ic = nullptr;
    state.focusWindow = None;
    state.tried = false;  // Xlib's own input method is opened at the next key
    fl_xim_ic = nullptr;
}

// After a lost server: its input method and context stay as they are, and
// Xlib's own input method serves from now on.
void ReplaceLost() {
    State& state = The();
    state.lost = false;
    state.leftAlone = true;
    EndComposition();
    state.im = nullptr;
    state.ic = nullptr;
    state.focusWindow = None;
    state.tried = false;
    fl_xim_ic = nullptr;
    Open();
}

XIM OpenWith(Display* display, const char* modifiers) {
    XSetLocaleModifiers(modifiers);
    XIM im = XOpenIM(display, nullptr, nullptr, nullptr);
    XSetLocaleModifiers(kNobodysServer);
    return im;
}

bool Supports(XIM im, XIMStyle style) {
    XIMStyles* styles = nullptr;
    bool found = false;
    if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) == nullptr && styles != nullptr) {
        for (unsigned short i = 0; i < styles->count_styles; ++i) found = found || styles->supported_styles[i] == style;
    }
    if (styles != nullptr) XFree(styles);
    return found;
}

// The spot under the caret of the control that has the keyboard, in its window.
bool CaretSpot(XPoint& spot) {
    const State& state = The();
    int x = 0, y = 0;
    if (state.typing == nullptr || !state.typingSpot || !state.typingSpot(x, y)) return false;
    spot.x = static_cast<short>(x);
    spot.y = static_cast<short>(y);
    return true;
}

// ----- Composing on the spot

struct Composing {
    TComposition text;    // as the server last drew it
    TShowComposing show;  // of the control whose caret is followed
};

Composing& TheComposing() {
    static Composing composing;
    return composing;
}

void ShowComposing() {
    const Composing& composing = TheComposing();
    if (composing.show) composing.show(composing.text.Text(), composing.text.CaretByte());
}

// The server's context is gone or replaced: nothing is being composed.
void EndComposition() {
    Composing& composing = TheComposing();
    if (composing.text.Empty()) return;
    composing.text.Clear();
    toolkit::Guarded(ShowComposing);
}

// The keyboard left the control: nothing shows any more (the toolkit has told
// the server to forget it).
void GiveUpComposition() {
    Composing& composing = TheComposing();
    if (composing.text.Empty()) return;
    composing.text.Clear();
    ShowComposing();
}

// The characters of a text the server drew: Xlib gives them in the locale's
// multibyte encoding, ended by a NUL, or as wide characters; a sequence the
// locale cannot read comes in as U+FFFD.
std::u32string Characters(const XIMText& text) {
    std::u32string characters;
    if (text.encoding_is_wchar) {
        const wchar_t* wide = text.string.wide_char;
        for (unsigned i = 0; wide != nullptr && i < text.length && wide[i] != 0; ++i) {
            characters.push_back(static_cast<char32_t>(wide[i]));
        }
        return characters;
    }
    const char* bytes = text.string.multi_byte;
    const std::size_t size = bytes != nullptr ? std::strlen(bytes) : 0;
    std::mbstate_t shift{};
    for (std::size_t at = 0; at < size;) {
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, bytes + at, size - at, &shift);
        if (used == 0) break;
        if (used > size - at) {  // (size_t)-1 and -2: not a character of the locale's
            characters.push_back(U'\xFFFD');
            shift = std::mbstate_t{};
            ++at;
            continue;
        }
        characters.push_back(static_cast<char32_t>(wide));
        at += used;
    }
    return characters;
}

// The server's callbacks, for the context in use only. Xlib is C: nothing may
// be thrown back through it.
Bool PreeditStart(XIC ic, XPointer, XPointer) {
    if (ic == The().ic) {
        TheComposing().text.Clear();
        toolkit::Guarded(ShowComposing);
    }
    return -1;  // no limit on its length
}

Bool PreeditDone(XIC ic, XPointer, XPointer) {
    if (ic == The().ic) {
        TheComposing().text.Clear();
        toolkit::Guarded(ShowComposing);
    }
    return True;
}

Bool PreeditDraw(XIC ic, XPointer, XPointer data) {
    if (ic != The().ic || data == nullptr) return False;
    const auto& draw = *reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(data);
    toolkit::Guarded([&] {
        TComposition& text = TheComposing().text;
        // A text without a string changes only how the characters look.
        const bool lookOnly = draw.text != nullptr && draw.text->string.multi_byte == nullptr &&
                              draw.text->feedback != nullptr;
        if (lookOnly) {
            text.MoveCaret(draw.caret);
        } else {
            text.Replace(draw.chg_first, draw.chg_length, draw.text != nullptr ? Characters(*draw.text) : U"",
                         draw.caret);
        }
        ShowComposing();
    });
    return True;
}

Bool PreeditCaret(XIC ic, XPointer, XPointer data) {
    if (ic != The().ic || data == nullptr) return False;
    auto& caret = *reinterpret_cast<XIMPreeditCaretCallbackStruct*>(data);
    TComposition& text = TheComposing().text;
    const long now = static_cast<long>(text.Caret());
    long to = now;
    switch (caret.direction) {
        case XIMAbsolutePosition: to = caret.position; break;
        case XIMForwardChar: to = now + 1; break;
        case XIMBackwardChar: to = now - 1; break;
        case XIMLineStart: to = 0; break;
        case XIMLineEnd: to = static_cast<long>(text.Size()); break;
        default: break;  // by words or lines: a composition is one short line
    }
    text.MoveCaret(to);
    caret.position = static_cast<int>(text.Caret());  // told back to the server
    toolkit::Guarded(ShowComposing);
    return True;
}

// The client and focus window of a context that composes on the spot, in the
// toolkit's window xid: an input-only child, never mapped, whose place a server
// reads (ibus that of the focus window, uim-xim that of the client window), as
// GTK gives each text widget a window of its own. It goes with its parent: its
// end is watched for.
Window SpotWindow(Display* display, Window xid) {
    State& state = The();
    if (state.spotWindow != None && state.spotParent == xid) return state.spotWindow;
    XPoint spot{0, 1};
    CaretSpot(spot);
    XSetWindowAttributes attributes{};
    attributes.event_mask = StructureNotifyMask;
    state.spotWindow = XCreateWindow(display, xid, spot.x, spot.y - 1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                     CWEventMask, &attributes);
    state.spotParent = xid;
    state.spot = spot;
    return state.spotWindow;
}

// Whether the context in use has the spot window for its focus window.
bool OnSpotWindow() {
    const State& state = The();
    return state.spotWindow != None && state.focusWindow == state.spotWindow;
}

// A context that composes on the spot, where the server offers one; none else.
XIC OnTheSpotContext(Display* display, XIM im, Window xid) {
    const XIMStyle* style =
        std::find_if(std::begin(kOnTheSpot), std::end(kOnTheSpot), [im](XIMStyle s) { return Supports(im, s); });
    if (style == std::end(kOnTheSpot)) return nullptr;
    const Window focus = SpotWindow(display, xid);
    XICCallback start{nullptr, PreeditStart}, done{nullptr, PreeditDone}, draw{nullptr, PreeditDraw},
        caret{nullptr, PreeditCaret};
    XVaNestedList preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                                XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret, nullptr);
    XIC ic = XCreateIC(im, XNInputStyle, *style, XNClientWindow, focus, XNFocusWindow, focus, XNPreeditAttributes,
                       preedit, nullptr);
    XFree(preedit);
    TheComposing().text.Clear();
    return ic;
}

// The font set the server is told to compose in: the common fixed face, or the
// one a display without core fonts still has.
XFontSet PreeditFontSet(Display* display) {
    State& state = The();
    if (state.fontSet == nullptr) {
        char** missing = nullptr;
        int missingCount = 0;
        char* fallback = nullptr;
        state.fontSet = XCreateFontSet(display, "-misc-fixed-medium-r-normal--14-*,fixed", &missing, &missingCount,
                                       &fallback);
        if (missing != nullptr) XFreeStringList(missing);
    }
    return state.fontSet;
}

// A server lost while its input method was being opened: what Xlib made of it
// is left alone (Xlib's waits on it now fail at once) and not used.
bool LostWhileOpening(XIM& im, XIC& ic) {
    State& state = The();
    if (!state.lost) return false;
    state.lost = false;
    state.leftAlone = state.leftAlone || im != nullptr;
    im = nullptr;
    ic = nullptr;
    return true;
}

// The context, and the window it is focused on.
XIC CreateContext(Display* display, XIM im, Window xid, bool overTheSpot, Window& focus) {
    State& state = The();
    focus = xid;
    state.onTheSpot = false;
    if (XIC ic = OnTheSpotContext(display, im, xid); ic != nullptr || state.lost) {
        state.overTheSpot = false;
        state.onTheSpot = ic != nullptr;
        focus = state.spotWindow;
        return ic;
    }
    if (overTheSpot && PreeditFontSet(display) != nullptr) {
        XPoint spot{0, 0};
        CaretSpot(spot);
        XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, state.fontSet, nullptr);
        XIC ic = XCreateIC(im, XNInputStyle, kOverTheSpot, XNClientWindow, xid, XNFocusWindow, xid,
                           XNPreeditAttributes, preedit, nullptr);
        XFree(preedit);
        if (ic != nullptr || state.lost) {
            state.overTheSpot = ic != nullptr;
            state.spot = spot;
            return ic;
        }
    }
    state.overTheSpot = false;
    if (!Supports(im, kRootStyle)) return nullptr;
    return XCreateIC(im, XNInputStyle, kRootStyle, XNClientWindow, xid, XNFocusWindow, xid, nullptr);
}

void Open() {
    State& state = The();
    Fl_Window* window = Fl::first_window();
    if (state.tried || fl_display == nullptr || window == nullptr || !window->shown()) return;
    state.tried = true;
    Display* display = fl_display;
    const Window xid = fl_xid(window);
    const std::string server = state.passedOver ? "" : ServerName(state.userModifiers);
    XIM im = nullptr;
    XIC ic = nullptr;
    Window focus = xid;
    if (!server.empty()) {
        Window owner = None;
        const Server answer = AskServer(display, server, owner);
        if (answer == Server::Silent) PassOver(server, "does not answer");
        if (answer == Server::Answers) {
            state.server = server;
            state.serverWindow = owner;
            state.serverWindows = {owner};
            WatchServerWindow(display, owner);
            im = OpenWith(display, state.userModifiers.c_str());
            if (im != nullptr && !state.lost) ic = CreateContext(display, im, xid, Supports(im, kOverTheSpot), focus);
            if (!LostWhileOpening(im, ic) && ic == nullptr && im != nullptr) {
                XCloseIM(im);
                im = nullptr;
            }
        }
    }
    if (im == nullptr) {
        state.server.clear();
        state.serverWindow = None;
        state.serverWindows.clear();
        // Modifiers that name no server may still reach one: the default server.
        im = OpenWith(display, server.empty() && !state.passedOver ? state.userModifiers.c_str() : kXlibsOwn);
        if (im != nullptr && !state.lost) ic = CreateContext(display, im, xid, false, focus);
        LostWhileOpening(im, ic);
        if (ic == nullptr) {
            if (im != nullptr) XCloseIM(im);
            im = OpenWith(display, kXlibsOwn);
            if (im != nullptr) ic = CreateContext(display, im, xid, false, focus);
        }
        if (ic == nullptr) {
            if (im != nullptr) XCloseIM(im);
            return;
        }
    }
    XIMCallback gone{nullptr, InputMethodGone};
    XSetIMValues(im, XNDestroyCallback, &gone, nullptr);
    // The events the input method needs beside the toolkit's own.
    long filtered = 0;
    XWindowAttributes attributes;
    if (XGetICValues(ic, XNFilterEvents, &filtered, nullptr) == nullptr && filtered != 0 &&
        XGetWindowAttributes(display, xid, &attributes)) {
        XSelectInput(display, xid, attributes.your_event_mask | filtered);
    }
    XSetICFocus(ic);
    state.im = im;
    state.ic = ic;
    state.focusWindow = focus;
    fl_xim_ic = ic;
}

// Tells the server where the caret is now: before a key when it moved, or
// whenever told to. An over-the-spot server is given the spot; one composing on
// the spot reads the place of the focus window whenever it is set, as GTK's
// clients set it, so the window moves to the caret and is set again.
void FollowCaret(bool always) {
    State& state = The();
    XPoint spot;
    if (!(state.overTheSpot || OnSpotWindow()) || state.lost || !CaretSpot(spot)) return;
    if (!always && spot.x == state.spot.x && spot.y == state.spot.y) return;
    state.spot = spot;
    state.keysSent = false;
    if (!state.overTheSpot) {
        // Its bottom-left corner at the caret's foot: where a server given no
        // spot places its candidates.
        XMoveWindow(fl_display, state.spotWindow, spot.x, spot.y - 1);
        XSetICValues(state.ic, XNFocusWindow, state.spotWindow, nullptr);
        return;
    }
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(state.ic, XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
}

// Once the toolkit has handed the keys of a round to the server, the spot again:
// the server reads it after those keys, so a window it opened for them gets it.
// ibus 1.5.32's panel shows the first composition of its run in a window of its
// own made then, which keeps only a spot given afterwards (else it sits at the
// screen's corner); GTK gives its spot after every change of what is composed.
void AfterKeys(void*) {
    State& state = The();
    if (state.keysSent && state.ic != nullptr) FollowCaret(true);
    state.keysSent = false;
}

Atom ProtocolAtom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// A message of the input-method protocol: one a lost server sends late has no
// input method of ours left to read it.
bool ProtocolMessage(const XEvent& event) {
    if (event.type != ClientMessage) return false;
    static const Atom protocol = ProtocolAtom(event.xany.display, "_XIM_PROTOCOL");
    static const Atom moreData = ProtocolAtom(event.xany.display, "_XIM_MOREDATA");
    return event.xclient.message_type == protocol || event.xclient.message_type == moreData;
}

// Keys come to the toolkit's window, where the toolkit filters them; the
// context's filters are the spot window's, which never has the keyboard. A key
// is filtered there first, and one the server puts back (a commit, or a key it
// did not take) comes on the spot window: filtered there too (which tells Xlib
// it came back), it goes on to the toolkit as its own window's, for the toolkit's
// lookup to read.
int FilterThroughSpotWindow(XEvent& event) {
    const State& state = The();
    if (!OnSpotWindow() || (event.type != KeyPress && event.type != KeyRelease)) return 0;
    if (event.xany.window == state.spotParent) {
        XEvent copy = event;
        copy.xkey.window = state.spotWindow;
        return XFilterEvent(&copy, state.spotWindow) ? 1 : 0;
    }
    if (event.xany.window != state.spotWindow) return 0;
    if (XFilterEvent(&event, state.spotWindow)) return 1;
    event.xkey.window = state.spotParent;
    return 0;
}

int KeepInputContext(void* raw, void*) {
    State& state = The();
    XEvent& event = *static_cast<XEvent*>(raw);
    if (state.lost) ReplaceLost();
    if (event.type == KeyPress && !state.tried) Open();
    fl_xim_ic = state.ic;
    if (state.ic == nullptr) return 0;
    if (state.leftAlone && state.server.empty() && ProtocolMessage(event)) return 1;
    if (event.type == DestroyNotify && fl_find(event.xany.window) == nullptr) {
        if (event.xdestroywindow.window == state.spotWindow) state.spotWindow = state.spotParent = None;
        XFilterEvent(&event, None);
        return 1;
    }
    // The context follows the keyboard from window to window; in the one it
    // composes on the spot for, through the spot window.
    if (event.type == FocusIn && fl_find(event.xany.window) != nullptr) {
        const bool throughSpot = state.onTheSpot && state.spotWindow != None && event.xany.window == state.spotParent;
        const Window focus = throughSpot ? state.spotWindow : event.xany.window;
        if (focus != state.focusWindow) {
            state.focusWindow = focus;
            XSetICValues(state.ic, XNFocusWindow, focus, nullptr);
        }
    }
    if (event.type == KeyPress) {
        FollowCaret(false);
        if (state.lost) {  // the key goes to Xlib's own input method instead
            ReplaceLost();
            fl_xim_ic = state.ic;
        }
        // Not again after the keys on the spot: uim-xim, asked for values while
        // it waits for the answer to a move of the caret in what is composed,
        // answers no key after.
        state.keysSent = state.overTheSpot;
    }
    return FilterThroughSpotWindow(event);
}

// ----- Xlib's waits for a server

enum class Wait { Other, Connecting, Reading };

using IfEventFunction = int (*)(Display*, XEvent*, Predicate, XPointer);

// Xlib's own XIfEvent: the next definition after the program's.
IfEventFunction XlibsIfEvent() {
    static const auto xlibs = reinterpret_cast<IfEventFunction>(dlsym(RTLD_NEXT, "XIfEvent"));
    return xlibs;
}

// Which of Xlib's input-method waits the predicate is: it accepts the message
// that connects, or one that carries the protocol. Only predicates of Xlib's
// own (in the library that defines its XIfEvent) are asked.
Wait WaitOf(Display* display, Predicate predicate, XPointer arg) {
    Dl_info xlib{}, theirs{};
    if (dladdr(reinterpret_cast<void*>(XlibsIfEvent()), &xlib) == 0 ||
        dladdr(reinterpret_cast<void*>(predicate), &theirs) == 0 || xlib.dli_fbase != theirs.dli_fbase) {
        return Wait::Other;
    }
    XEvent probe{};
    probe.xclient.type = ClientMessage;
    probe.xclient.display = display;
    probe.xclient.format = 8;
    probe.xclient.message_type = ProtocolAtom(display, "_XIM_XCONNECT");
    if (predicate(display, &probe, arg)) return Wait::Connecting;
    probe.xclient.message_type = ProtocolAtom(display, "_XIM_PROTOCOL");
    if (predicate(display, &probe, arg)) return Wait::Reading;
    return Wait::Other;
}

struct Watch {
    Window window;
    bool destroyed;
};

// Looks through the queue for the end of a window, taking nothing from it.
Bool SeesDestroy(Display*, XEvent* event, XPointer raw) {
    auto& watch = *reinterpret_cast<Watch*>(raw);
    watch.destroyed = watch.destroyed || (event->type == DestroyNotify && event->xdestroywindow.window == watch.window);
    return False;
}

bool ServerWindowGone(Display* display) {
    Watch watch{The().serverWindow, false};
    if (watch.window == None) return false;
    XEvent unused;
    XCheckIfEvent(display, &unused, SeesDestroy, reinterpret_cast<XPointer>(&watch));
    return watch.destroyed;
}

// Xlib's wait, within the limit. One the server leaves unanswered ends as a
// failed exchange: no connection (any event but the one that connects), or a
// message whose data cannot be read (it names a property Xlib's window lacks).
// Meanwhile the events stay queued, and a hooked loop (the bus) is served.
int BoundedWait(Display* display, XEvent* event, Predicate predicate, XPointer arg, Wait wait) {
    State& state = The();
    bool taken = false;
    const bool ended = toolkit::WaitFor(Clock::now() + kAnswerLimit, [&] {
        if (state.lost) return true;
        taken = XCheckIfEvent(display, event, predicate, arg) != False;
        if (taken) return true;
        if (ServerWindowGone(display)) Lose("has gone away");
        return state.lost;
    });
    if (taken) {
        // The server's answer to the connection names the window it talks through.
        if (wait == Wait::Connecting && event->type == ClientMessage && event->xclient.format == 32) {
            state.serverWindows.push_back(static_cast<Window>(event->xclient.data.l[0]));
        }
        return 0;
    }
    if (!ended) Lose("does not answer");
    *event = XEvent{};
    if (wait == Wait::Reading) {
        event->xclient.type = ClientMessage;
        event->xclient.display = display;
        event->xclient.message_type = ProtocolAtom(display, "_XIM_PROTOCOL");
        event->xclient.format = 32;
        event->xclient.data.l[1] = static_cast<long>(ProtocolAtom(display, "VANTOREL_NO_ANSWER"));
    }
    return 0;
}

int IfEvent(Display* display, XEvent* event, Predicate predicate, XPointer arg) {
    const Wait wait = WaitOf(display, predicate, arg);
    if (wait != Wait::Other) return BoundedWait(display, event, predicate, arg, wait);
    return XlibsIfEvent()(display, event, predicate, arg);
}

}  // namespace

void HoldBackToolkitInputMethod(const std::string& program) {
    State& state = The();
    state.program = program;
    const char* modifiers = XSetLocaleModifiers(nullptr);
    state.userModifiers = modifiers != nullptr ? modifiers : "";
    XSetLocaleModifiers(kNobodysServer);
    // The toolkit says once that its XOpenIM failed: that is meant here.
    state.warning = Fl::warning;
    Fl::warning = Quiet;
}

void TakeOverInputMethod() {
    State& state = The();
    if (state.warning != nullptr) Fl::warning = state.warning;
    Fl::add_system_handler(KeepInputContext, nullptr);
    Fl::add_check(AfterKeys, nullptr);
}

void WantInputMethod(const void* control, TCaretSpot spot, TShowComposing show) {
    State& state = The();
    if (control != state.typing) GiveUpComposition();
    state.typing = control;
    state.typingSpot = std::move(spot);
    TheComposing().show = std::move(show);
    state.wanted = true;
    if (state.drawn) Open();
}

void LeaveInputControl(const void* control) {
    if (The().typing == control) GiveUpComposition();
}

void ForgetInputControl(const void* control) {
    State& state = The();
    if (state.typing != control) return;
    state.typing = nullptr;
    state.typingSpot = nullptr;
    TheComposing().show = nullptr;  // first: the control is half gone
    GiveUpComposition();
}

bool ErrorOfGoneServer(unsigned long window, int errorCode) {
    const State& state = The();
    const auto among = [window](const std::vector<Window>& windows) {
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    };
    // A window of the server in use that is missing is that server gone: it is
    // said as soon as its end is seen.
    return window != None && (among(state.goneWindows) || (errorCode == BadWindow && among(state.serverWindows)));
}

void FirstFrameDrawn() {
    State& state = The();
    state.drawn = true;
    if (state.wanted) Open();
}

}  // namespace forms::native

// Xlib's XIfEvent, for every caller in the program (Xlib's calls of its own reach
// it too): its input-method waits are bounded, all others are passed on.
extern "C" int XIfEvent(Display* display, XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                        XPointer arg) {
    return forms::native::IfEvent(display, event, predicate, arg);
}
