// Events and properties that other X clients answer with; see x_reply.h.
#include "forms/x11/x_reply.h"

#include <memory>

namespace forms::native {

namespace {

// Frees what Xlib handed back.
struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

}  // namespace

// Counts by sizeof(long), not by four: where a long takes 8 bytes, 24 bytes held are three items.
std::vector<long> TProperty::Longs() const {
    if (format != 32) return {};
    const auto* items = reinterpret_cast<const long*>(bytes.data());
    return std::vector<long>(items, items + bytes.size() / sizeof(long));
}

std::optional<TProperty> GetProperty(Display* display, Window window, Atom property, long offset, long length,
                                     Atom type) {
    TProperty read;
    unsigned char* raw = nullptr;
    // False leaves the property in place: ReadProperty asks for it piece by piece and deletes it
    // itself, which an incremental owner takes as the call for more.
    if (XGetWindowProperty(display, window, property, offset, length, False, type, &read.type, &read.format,
                           &read.count, &read.after, &raw) != Success) {
        return std::nullopt;
    }
    // Owned before the copy below, which may throw.
    const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    // The size in memory here: five items of format 16 take 10 bytes, and format 0, no property,
    // gives none.
    const std::size_t size = read.format == 32 ? read.count * sizeof(long)
                                               : read.count * static_cast<std::size_t>(read.format / 8);
    if (data) read.bytes.assign(reinterpret_cast<const char*>(data.get()), size);
    return read;
}

bool WaitForEvent(Display* display, Window window, int type, XEvent& event, toolkit::Clock::time_point deadline,
                  const std::function<bool(const XEvent&)>& wanted, std::chrono::milliseconds look,
                  const std::function<void()>& meanwhile) {
    return toolkit::WaitFor(
        deadline,
        [&] {
            // Events that wanted turns down are off the queue by then and dropped, so event may
            // hold one on false.
            while (XCheckTypedWindowEvent(display, window, type, &event)) {
                if (wanted(event)) return true;
            }
            // Reached only once no queued event matched.
            if (meanwhile) meanwhile();
            return false;
        },
        look);
}

}  // namespace forms::native
