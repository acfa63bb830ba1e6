// Frequencies as written, read into whole hertz; see frequency_text.h.
#include "forms/rules/frequency_text.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "forms/rules/utf8.h"

namespace forms {

namespace {

// What separates groups of digits besides the thousands separator: spaces
// (the no-break, figure and thin ones typesetting puts there), and apostrophes
// as Swiss figures have them.
constexpr std::array<std::string_view, 5> kSpaces = {" ", "\u00A0", "\u2007", "\u2009", "\u202F"};
constexpr std::array<std::string_view, 2> kApostrophes = {"'", "\u2019"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <std::size_t N>
std::size_t MatchAt(std::string_view text, std::size_t at, const std::array<std::string_view, N>& choices) {
    for (std::string_view choice : choices) {
        if (text.substr(at, choice.size()) == choice) return choice.size();
    }
    return 0;
}

bool IsSpace(std::string_view sep) { return MatchAt(sep, 0, kSpaces) == sep.size() && !sep.empty(); }
bool IsApostrophe(std::string_view sep) { return MatchAt(sep, 0, kApostrophes) == sep.size() && !sep.empty(); }

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t LeadingSpace(std::string_view text) {
    return !text.empty() && IsAsciiSpace(text.front()) ? 1 : MatchAt(text, 0, kSpaces);
}

std::size_t TrailingSpace(std::string_view text) {
    if (!text.empty() && IsAsciiSpace(text.back())) return 1;
    for (std::string_view space : kSpaces) {
        if (text.size() >= space.size() && text.substr(text.size() - space.size()) == space) return space.size();
    }
    return 0;
}

std::string_view Trimmed(std::string_view text) {
    while (const std::size_t n = LeadingSpace(text)) text.remove_prefix(n);
    while (const std::size_t n = TrailingSpace(text)) text.remove_suffix(n);
    return text;
}

// The unit at the end of text, as a power of ten of hertz, cut off with the
// spaces before it; nothing without one.
std::optional<int> CutUnit(std::string_view& text) {
    const auto lower = [&](std::size_t fromEnd) {
        const char c = text[text.size() - fromEnd];
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    };
    if (text.size() < 2 || lower(2) != 'h' || lower(1) != 'z') return std::nullopt;
    int exponent = 0;
    std::size_t length = 2;
    if (text.size() >= 3) {
        const char prefix = lower(3);
        exponent = prefix == 'k' ? 3 : prefix == 'm' ? 6 : prefix == 'g' ? 9 : 0;
        if (exponent != 0) length = 3;
    }
    text.remove_suffix(length);
    while (const std::size_t n = TrailingSpace(text)) text.remove_suffix(n);
    return exponent;
}

// The separators that may stand between digits, longest first where one
// begins another.
std::size_t SeparatorAt(std::string_view text, std::size_t at, const TNumberFormat& format) {
    std::size_t longest = 0;
    for (const std::string& own : {format.decimal, format.thousands, std::string(".")}) {
        if (!own.empty() && text.substr(at, own.size()) == own) longest = std::max(longest, own.size());
    }
    return std::max({longest, MatchAt(text, at, kSpaces), MatchAt(text, at, kApostrophes)});
}

// Spaces of every kind count as one kind of grouping, apostrophes as another.
std::string KindOf(std::string_view sep) {
    if (IsSpace(sep)) return " ";
    if (IsApostrophe(sep)) return "'";
    return std::string(sep);
}

struct Parts {
    std::vector<std::string> runs;  // the runs of digits, in order
    std::vector<std::string> seps;  // what stands between each run and the next
};

// Whether the runs read as a number grouped in threes (or not grouped) up to
// decimalAt, the separator before the decimal part (seps.size() for none).
bool Grouped(const Parts& parts, std::size_t decimalAt, const TNumberFormat& format) {
    if (decimalAt != parts.seps.size() && decimalAt + 1 != parts.seps.size()) return false;
    if (decimalAt == 0) return true;
    const std::string kind = KindOf(parts.seps[0]);
    for (std::size_t i = 0; i < decimalAt; ++i) {
        const std::string& sep = parts.seps[i];
        if (!(IsSpace(sep) || IsApostrophe(sep) || sep == format.thousands) || KindOf(sep) != kind) return false;
    }
    if (parts.runs[0].size() > 3) return false;
    for (std::size_t i = 1; i <= decimalAt; ++i) {
        if (parts.runs[i].size() != 3) return false;
    }
    return true;
}

}  // namespace

TNumberFormat RegionalNumberFormat() {
    TNumberFormat format;
    // "" takes the locale the environment names, LC_ALL first; a locale object
    // of its own leaves the process's locale as it is.
    if (locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
        const char* grouping = nl_langinfo_l(THOUSEP, numeric);
        if (radix != nullptr && *radix != '\0') format.decimal = radix;
        format.thousands = grouping != nullptr ? grouping : "";
        freelocale(numeric);
    }
    if (format.thousands.empty() && format.decimal != ",") format.thousands = ",";
    return format;
}

TFrequency ReadFrequency(std::string_view original, const TNumberFormat& format, std::size_t maxDigits) {
    const std::string converted = WithAsciiDigits(Trimmed(original));
    std::string_view text = converted;
    const std::optional<int> unit = CutUnit(text);
    // Runs of digits and what stands between them; anything else is no number.
    Parts parts;
    for (std::size_t at = 0; at < text.size();) {
        if (IsDigit(text[at])) {
            std::size_t end = at;
            while (end < text.size() && IsDigit(text[end])) ++end;
            parts.runs.emplace_back(text.substr(at, end - at));
            at = end;
            continue;
        }
        const std::size_t length = SeparatorAt(text, at, format);
        if (length == 0 || parts.runs.size() != parts.seps.size() + 1) return {};
        parts.seps.emplace_back(text.substr(at, length));
        at += length;
    }
    if (parts.runs.empty() || parts.runs.size() != parts.seps.size() + 1) return {};

    // The decimal part: after the format's decimal separator, one at most and
    // the last; else, before a unit where the format's is ",", after a "."
    // that cannot be grouping.
    const std::size_t none = parts.seps.size();
    const auto decimals = static_cast<std::size_t>(std::count(parts.seps.begin(), parts.seps.end(), format.decimal));
    std::size_t decimalAt = none;
    if (decimals > 1) return {};
    if (decimals == 1) {
        decimalAt = static_cast<std::size_t>(std::find(parts.seps.begin(), parts.seps.end(), format.decimal) -
                                             parts.seps.begin());
        if (!Grouped(parts, decimalAt, format)) return {};
    } else if (!Grouped(parts, none, format)) {
        const bool dotDecimal = unit && format.decimal == "," && parts.seps.back() == "." &&
                                std::count(parts.seps.begin(), parts.seps.end(), ".") == 1;
        if (!dotDecimal || !Grouped(parts, none - 1, format)) return {};
        decimalAt = none - 1;
    }

    std::string whole;
    for (std::size_t i = 0; i <= decimalAt && i < parts.runs.size(); ++i) whole += parts.runs[i];
    const std::string fraction = decimalAt < none ? parts.runs.back() : std::string();
    const auto shift = static_cast<std::size_t>(unit.value_or(0));
    std::string moved = fraction.substr(0, std::min(shift, fraction.size()));
    moved.resize(shift, '0');
    whole += moved;
    const std::string rest = fraction.substr(std::min(shift, fraction.size()));
    const std::size_t first = std::min(whole.find_first_not_of('0'), whole.size() - 1);
    whole.erase(0, first);
    if (whole.size() > maxDigits) return {TFrequencyReading::TooManyDigits, {}};
    if (rest.find_first_not_of('0') != std::string::npos) return {TFrequencyReading::NotWholeHertz, {}};
    return {TFrequencyReading::Hertz, whole};
}

}  // namespace forms
