// Pointer motion sent before the events read with it; see pointer_motion.h.
//
// FLTK 1.3.8 and 1.3.11 hold back every MotionNotify until all the events read
// with it are handled, and then send the last position as one motion, so that a
// busy program does not follow a drag pixel by pixel. Each button, key and
// crossing event in the same read resets that held-back motion unsent. When a
// loaded machine hands over a drag's motion and its release together, the
// release arrives first with the button up and the drag's motion is lost: a
// quick drag selects nothing, or too little. So the motion the toolkit holds back
// is noted here and sent before such an event: it still reaches the widget the
// button was pressed in, and motions read together still make one.
#include "forms/x11/pointer_motion.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace forms::native {

namespace {

struct HeldMotion {
    XEvent event{};
    bool held = false;
};

HeldMotion& Held() {
    static HeldMotion motion;
    return motion;
}

// Events the toolkit reads the pointer's position from, dropping a held motion.
bool TakesThePointerPosition(int type) {
    switch (type) {
        case ButtonPress:
        case ButtonRelease:
        case KeyPress:
        case KeyRelease:
        case EnterNotify:
        case LeaveNotify: return true;
        default: return false;
    }
}

// As the toolkit sends a held motion: its position and state, then FL_MOVE,
// which it makes a drag for the widget a button is held in.
void Send(const XEvent& event) {
    Fl_Window* window = fl_find(event.xmotion.window);
    if (window == nullptr) return;
    const XMotionEvent& motion = event.xmotion;
    Fl::e_x = motion.x;
    Fl::e_y = motion.y;
    Fl::e_x_root = motion.x_root;
    Fl::e_y_root = motion.y_root;
    Fl::e_state = static_cast<int>(motion.state << 16);
    fl_event_time = motion.time;
    const XEvent* reading = fl_xevent;
    fl_xevent = &event;
    Fl::handle(FL_MOVE, window);
    fl_xevent = reading;
}

int SendHeldMotionFirst(void* raw, void*) {
    HeldMotion& held = Held();
    const XEvent& event = *static_cast<const XEvent*>(raw);
    if (event.type == MotionNotify) {
        held.event = event;
        held.held = fl_find(event.xmotion.window) != nullptr;
    } else if (held.held && TakesThePointerPosition(event.type)) {
        held.held = false;
        const XEvent motion = held.event;
        Send(motion);
    }
    return 0;  // the event itself goes on to the toolkit
}

// Called before each wait: by then the toolkit has sent what it held back.
void ForgetSentMotion(void*) { Held().held = false; }

}  // namespace

void KeepPointerMotionInOrder() {
    Fl::add_system_handler(SendHeldMotionFirst, nullptr);
    Fl::add_check(ForgetSentMotion, nullptr);
}

}  // namespace forms::native
