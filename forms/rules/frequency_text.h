// Frequencies as datasheets, part lists and shops write them ("11.0592 MHz",
// "20,000,000", "4 000 000"), read into whole hertz by the regional number
// format. Kept apart from any toolkit, for the crystal field's paste rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace forms {

/// The regional number format: its decimal and thousands separators, in UTF-8.
struct TNumberFormat {
    std::string decimal = ".";
    std::string thousands = ",";
};

/// The number format of the locale that LC_ALL, else LC_NUMERIC, else LANG
/// names; C's without one, or for a locale that is not installed. A locale that
/// names no thousands separator (C, POSIX) groups with ",", unless "," is its
/// decimal separator.
TNumberFormat RegionalNumberFormat();

enum class TFrequencyReading {
    NotAFrequency,  ///< not one number with an optional unit
    Hertz,          ///< a whole number of hertz that fits
    NotWholeHertz,  ///< a fraction of a hertz is left
    TooManyDigits,  ///< more hertz than the digits allowed hold
};

struct TFrequency {
    TFrequencyReading reading = TFrequencyReading::NotAFrequency;
    std::string digits;  ///< the hertz in decimal digits, for Hertz
};

/// Reads text as one frequency: a number with an optional unit (Hz, kHz, MHz,
/// GHz in any case, with or without spaces before it). The number's digits may
/// be grouped in threes by spaces (also no-break and thin ones), apostrophes or
/// the format's thousands separator, one kind throughout, and may have a
/// decimal part after the format's decimal separator; where that is ",", a "."
/// before a unit is a decimal point too, when it cannot be grouping. White
/// space around the text and digits of other scripts are taken as a paste
/// takes them. maxDigits: the most digits the hertz may have.
TFrequency ReadFrequency(std::string_view text, const TNumberFormat& format, std::size_t maxDigits);

}  // namespace forms
