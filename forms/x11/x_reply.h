// Internal to the class library: what another X client answers with, an event
// on one of our windows or a window's property, read without waiting on it
// for longer than a limit.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/toolkit/loop.h"

namespace forms::native {

/// A window's property, or the part of it that was asked for.
struct TProperty {
    Atom type = None;  ///< None where the window has no such property
    int format = 0;    ///< 8, 16 or 32 bits an item
    unsigned long count = 0;  ///< the items read
    unsigned long after = 0;  ///< the bytes after them, unread
    /// The items as Xlib hands them over: an item of format 32 as a long.
    std::string bytes;
    /// The items of format 32; none for another format.
    std::vector<long> Longs() const;
};

/// Reads length 32-bit units of the property from offset (in 32-bit units), of
/// the type (AnyPropertyType for any); nothing when the server refuses (the
/// window is gone, say). Throws std::bad_alloc with nothing held.
std::optional<TProperty> GetProperty(Display* display, Window window, Atom property, long offset, long length,
                                     Atom type = AnyPropertyType);

/// Waits until deadline for an event of the type on the window that wanted
/// accepts (in event), taking only such events: every other stays queued for
/// the toolkit. meanwhile, where given, runs between looks; see toolkit::WaitFor.
bool WaitForEvent(Display* display, Window window, int type, XEvent& event, toolkit::Clock::time_point deadline,
                  const std::function<bool(const XEvent&)>& wanted,
                  std::chrono::milliseconds look = toolkit::kLookEvery, const std::function<void()>& meanwhile = {});

}  // namespace forms::native
