// Internal to the class library: receiving the clipboard, the primary selection
// and drops from other programs, whatever their size, and serving ours by the
// rules. The toolkit's own receiving side cannot be trusted with large transfers,
// so the controls paste and take drops through this.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace forms::native {

/// The clipboard (or, with clipboard false, the primary selection) as text, in
/// UTF-8 when the owner offers it so. Large selections arrive by the incremental
/// protocol of the ICCCM and are handed back whole. Nothing when no program owns
/// it, when it is not text, or when the owner stops answering or drips (a
/// transfer may take a few seconds, and longer while it keeps a steady pace; an
/// owner that passes over the request while it is busy is asked again); while
/// it waits, the windows are redrawn and our own selections served. Throws,
/// with a message for the user, when memory runs short for the text.
std::optional<std::string> ReceiveSelection(bool clipboard);
/// Makes text the clipboard (or the primary selection) that we offer to other
/// programs, taken at the time of the event being handled. Everything we copy
/// goes through here: a requestor may ask when we took it (TIMESTAMP).
void OfferSelection(const std::string& text, bool clipboard);
/// Runs a step of the toolkit's text editor that moves the caret or undoes
/// (and with it, in the toolkit, empties the primary selection): the primary
/// selection stays what it was, another program's or the text we offered.
void KeepPrimaryThrough(const std::function<void()>& step);
/// Whether a paste from the clipboard (or the primary selection) may give
/// text: false when nobody owns it or its owner lists no text among its
/// targets. Asks the owner within a fraction of a second and leaves every other
/// event queued; an owner that does not say in time may give text.
bool MayOfferText(bool clipboard);
/// At exit: where a clipboard manager runs and we own the clipboard, hands our
/// text over to it (the freedesktop ClipboardManager convention), within a few
/// seconds. False when the manager refused it or did not take it in time.
bool HandClipboardToManager();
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
