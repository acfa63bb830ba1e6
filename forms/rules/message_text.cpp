// Error-box and refusal texts; see message_text.h.
#include "forms/rules/message_text.h"

#include <array>
#include <cctype>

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

namespace {

// Small counts in words, as a sentence says them.
std::string InWords(std::size_t count) {
    static const std::array<const char*, 13> words = {"no",    "one",  "two", "three", "four",   "five", "six",
                                                      "seven", "eight", "nine", "ten",  "eleven", "twelve"};
    return count < words.size() ? words[count] : std::to_string(count);
}

// A pasted frequency as the note quotes it: as written, unless it is too long
// to read in a glance.
std::string Quoted(const std::string& subject) {
    constexpr std::size_t kLongest = 32;
    return subject.empty() || subject.size() > kLongest ? "That frequency" : subject;
}

// A size in the binary units the limit is set in.
std::string SizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string RefusalText(const TRefusal& refusal) {
    switch (refusal.kind) {
        case TRefusalKind::Silent: return "";
        case TRefusalKind::NotADigit: return "Only digits fit here";
        case TRefusalKind::NoRoom: {
            if (refusal.count == 0) return "No more digits fit here";
            std::string text = "Only " + InWords(refusal.count) + (refusal.fromStart ? "" : " more");
            return text + (refusal.count == 1 ? " digit fits here" : " digits fit here");
        }
        case TRefusalKind::NotAFrequency:
            return "Only digits or a frequency such as 11" + refusal.decimal + "0592 MHz fit here";
        case TRefusalKind::NotWholeHertz: return Quoted(refusal.subject) + " is not a whole number of hertz";
        case TRefusalKind::TooManyDigits:
            return Quoted(refusal.subject) + " does not fit in " + InWords(refusal.count) + " digits of hertz";
        case TRefusalKind::NotUtf8: return "The text is not UTF-8, so it cannot be pasted";
        case TRefusalKind::HasNul: return "Text with a NUL character cannot be pasted";
        case TRefusalKind::TooLarge: {
            std::string name;
            for (char c : refusal.subject) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return (name.empty() ? std::string("This text area") : "The " + name + " area") + " holds at most " +
                   SizeText(refusal.count);
        }
        case TRefusalKind::NothingToPaste: return "There was no text to paste";
    }
    return "";
}

}  // namespace forms
