// The UTF-8 check; see utf8.h.
#include "forms/rules/utf8.h"

namespace forms {

// Checks, steps through, decodes and writes UTF-8, and turns some other scripts' digits into
// ASCII. IsUtf8 applies the full rules; the stepping functions look only at continuation bits and
// so rely on text that would pass it. Utf8Next, Utf8Previous and Utf8At first go back to the lead
// byte through Utf8Start, so a position inside a character is accepted. WithAsciiDigits decodes
// for itself and copies malformed bytes unchanged. No state is kept between calls.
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
        unsigned char low = 0x80, high = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only lead overlong forms of code points
        // below U+0080.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // 0xE0 0x80 would begin a value below U+0800, which two bytes can hold, and 0xED 0xA0
            // would begin the surrogate U+D800.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // 0xF0 0x80 would begin a value below U+10000, and 0xF4 0x90 would begin U+110000.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Must come before the continuation bytes are read. Since i is below the size, the
        // subtraction cannot wrap.
        if (text.size() - i < length) return false;
        if (byte(i + 1) < low || byte(i + 1) > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

namespace {

bool IsContinuation(std::string_view text, std::size_t i) {
    // The bounds test is what stops the loop in Utf8Next after the last character.
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

}  // namespace

std::size_t Utf8Start(std::string_view text, std::size_t position) {
    if (position >= text.size()) return text.size();
    while (position > 0 && IsContinuation(text, position)) --position;
    return position;
}

std::size_t Utf8Next(std::string_view text, std::size_t position) {
    position = Utf8Start(text, position);
    if (position >= text.size()) return text.size();
    ++position;
    while (IsContinuation(text, position)) ++position;
    return position;
}

std::size_t Utf8Previous(std::string_view text, std::size_t position) {
    position = Utf8Start(text, position);
    // One byte before a character's start is the last byte of the character before it, from which
    // Utf8Start finds the lead.
    return position == 0 ? 0 : Utf8Start(text, position - 1);
}

char32_t Utf8At(std::string_view text, std::size_t position) {
    position = Utf8Start(text, position);
    if (position >= text.size()) return 0;
    const auto lead = static_cast<unsigned char>(text[position]);
    const std::size_t length = Utf8Next(text, position) - position;
    if (lead < 0x80 || length == 1) return lead;
    // The mask drops the length bits of the lead: for three bytes 0xFF >> 4 leaves 0x0F. 0xE2 0x82
    // 0xAC thus gives 2, then 0x82, then U+20AC.
    char32_t code = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[position + k]) & 0x3F);
    return code;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string WithAsciiDigits(std::string_view text) {
    // The zeros of the scripts, each followed by its other nine digits in order.
    static constexpr char32_t kZeros[] = {0x0660, 0x06F0, 0xFF10};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // All three ranges are two- or three-byte forms.
        const std::size_t length = lead >= 0xC0 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 1;
        char32_t code = 0;
        // A character cut off by the end of the text is not whole, so the bytes beyond the end are
        // never read.
        bool whole = i + length <= text.size() && length > 1;
        if (whole) {
            code = lead & (length == 2 ? 0x1F : 0x0F);
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                whole = whole && (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
        }
        char digit = 0;
        for (const char32_t zero : kZeros) {
            // 0xD9 0xA3 decodes to U+0663, three past the zero U+0660, and becomes "3".
            if (whole && code >= zero && code <= zero + 9) digit = static_cast<char>('0' + (code - zero));
        }
        // Zero can mean "no digit" here because the character '0' is itself not zero.
        if (digit != 0) {
            out += digit;
            i += length;
        } else {
            // Only one byte is copied; the continuation bytes of an ordinary character count as
            // length 1 and follow in the next rounds.
            out += text[i];
            ++i;
        }
    }
    return out;
}

}  // namespace forms
