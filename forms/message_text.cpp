// Error-box text rules; see message_text.h.
#include "message_text.h"

namespace forms {

std::string ErrorBoxText(const std::string& message) {
    // Compared as unsigned bytes, so every byte of a multi-byte UTF-8 character sorts after ".".
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        return message + ".";
    }
    return message;
}

std::string MessageBoxClipboardText(const std::string& caption, const std::string& text,
                                    const std::string& button) {
    const std::string rule = "---------------------------\n";
    return rule + caption + "\n" + rule + text + "\n" + rule + button + "\n" + rule;
}

}  // namespace forms
