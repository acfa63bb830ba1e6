// The atoms interned at start; see x_atoms.h.
#include "forms/x11/x_atoms.h"

#include <iterator>

namespace forms::native {

void InternEveryAtom(Display* display) {
    // FLTK 1.3 interns its names one by one as it opens the display, a round trip
    // each; the rest are asked for as the window is shown, by the selection,
    // input-method and window-manager code here, and by Xlib's colour and
    // input-method code and the accessibility module. A name missing here only
    // costs its own round trip again.
    static const char* const names[] = {
        // FLTK's, at fl_open_display and Fl_Window::show.
        "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
        "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter", "XdndTypeList",
        "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy", "XdndFinished", "text/uri-list",
        "text/plain;charset=UTF-8", "text/plain;charset=utf-8", "text/plain", "TEXT", "COMPOUND_TEXT",
        "UTF8_STRING", "image/bmp", "image/png", "INCR", "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME",
        "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS",
        "_NET_WORKAREA", "_NET_WM_ICON", "_NET_ACTIVE_WINDOW",
        // Xlib's: the locale's name on a window, colour correction, input-method servers.
        "WM_LOCALE_NAME", "XDCCC_LINEAR_RGB_CORRECTION", "XDCCC_LINEAR_RGB_MATRICES", "XIM_SERVERS", "LOCALES",
        // Ours: window types and frames, transfers, the clipboard manager, the accessibility bus.
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_SUPPORTED", "_NET_FRAME_EXTENTS",
        "_NET_REQUEST_FRAME_EXTENTS", "VANTOREL_SELECTION", "CLIPBOARD_MANAGER", "SAVE_TARGETS",
        "VANTOREL_SAVE_TARGETS", "AT_SPI_BUS",
    };
    Atom atoms[std::size(names)];
    XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
}

}  // namespace forms::native
