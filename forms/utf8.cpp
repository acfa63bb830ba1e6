// The UTF-8 check; see utf8.h.
#include "forms/utf8.h"

namespace forms {

// Checks that bytes are well-formed UTF-8, encodes single code points, and turns the digits of
// three other scripts into ASCII. The functions share no state and do not call one another. The
// check stops at the first malformed sequence, whereas the digit conversion copies whatever it
// cannot decode and carries on.
bool IsUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length the lead byte announces, and the range its first
        // continuation byte must lie in (which rules out overlong forms,
        // surrogates and code points past U+10FFFF).
        std::size_t length = 0;
        // For example, ED A0 80 would decode to the surrogate U+D800 and F4 90 80 80 to U+110000;
        // the narrowed upper limits refuse both.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Stray continuation bytes end up here, as do C0 and C1, which could only begin
            // overlong forms.
            return false;
        }
        // Must come before the reads below, which would otherwise run past the end when the last
        // sequence is cut short.
        if (text.size() - i < length) return false;
        if (byte(i + 1) < low || byte(i + 1) > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace forms
