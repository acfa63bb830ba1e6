// The text rules of the error box, apart from the toolkit.
#pragma once

#include <string>

namespace forms {

/// An error's message as the error box shows it: a full stop is appended when the
/// last character sorts after "." (letters and digits do; ".", "!" and ")" do not).
std::string ErrorBoxText(const std::string& message);

/// What Ctrl+C in a message box puts on the clipboard: caption, text and button,
/// framed by dashed lines, as desktop message boxes do.
std::string MessageBoxClipboardText(const std::string& caption, const std::string& text,
                                    const std::string& button);

}  // namespace forms
