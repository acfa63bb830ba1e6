// Internal to the class library: receiving the clipboard, the primary selection
// and drops from other programs, whatever their size, and serving ours by the
// rules. The toolkit's own receiving side cannot be trusted with large transfers,
// so the controls paste and take drops through this.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace forms::native {

/// The clipboard (or, with clipboard false, the primary selection) as text, in
/// UTF-8 when the owner offers it so. Large selections arrive by the incremental
/// protocol of the ICCCM and are handed back whole. Nothing when no program owns
/// it, when it is not text, or when the transfer is not done within a few
/// seconds (an owner that stalls or drips); while it waits, the windows are
/// redrawn and our own selections served.
std::optional<std::string> ReceiveSelection(bool clipboard);
/// What is being dropped on us (the drag-and-drop selection), as a paste takes
/// it; called while the toolkit handles the drop.
std::optional<std::string> ReceiveDrop();

/// Puts right the requests other programs make for our selections before the
/// toolkit serves them; installed once the display is open.
void ServeSelectionsByTheRules();

/// The most text the toolkit can offer other programs as one selection: the
/// display's largest request, less room for the request itself.
std::size_t LargestServableText();

}  // namespace forms::native
