// Fuzzes the input-text conversion against an independent statement of its
// accept rule: it returns exactly for leading spaces, an optional sign and
// digits to the end within the 32-bit range, with the right value; otherwise it
// throws the conversion error with the exact message.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calc/generator.h"

namespace {

// The rule, written a second way: the value in 64 bits, capped early.
bool Accepts(const std::string& text, int32_t& value) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    if (i == text.size()) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        if (magnitude < (int64_t{1} << 40)) magnitude = magnitude * 10 + (text[i] - '0');
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t expected = 0;
    const bool accepted = Accepts(text, expected);
    try {
        const int32_t value = calc::ConvertInputText(text);
        if (!accepted || value != expected) std::abort();
    } catch (const calc::TConversionError& error) {
        if (accepted) std::abort();
        // what() stops at an embedded NUL; compare what it can hold.
        const std::string message = "'" + text + "' is not a valid integer value";
        if (std::string(error.what()) != message.substr(0, message.find('\0'))) std::abort();
    }
    return 0;
}
