// Report text; see report.h.
#include "report.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "extended.h"

namespace calc {

namespace {

std::string& SeparatorSetting() {
    static std::string separator = ".";
    return separator;
}

}  // namespace

void SetDecimalSeparator(const std::string& separator) {
    SeparatorSetting() = separator.empty() ? "." : separator;
}

std::string DecimalSeparator() { return SeparatorSetting(); }

std::string ReadRegionalDecimalSeparator() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) {
        return ".";
    }
    // A locale object of its own, so the process's global locale (and with it
    // every other parse and print in the program) stays untouched.
    locale_t numeric = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
    if (numeric == static_cast<locale_t>(nullptr)) {
        return ".";
    }
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
    std::string separator = (radix != nullptr && *radix != '\0') ? radix : ".";
    freelocale(numeric);
    return separator;
}

int64_t FixedPointUnits(double value) {
    // Far beyond any figure of a calculation, and safely inside int64 after scaling.
    constexpr double kLargest = 9.0e14;
    if (!std::isfinite(value) || std::fabs(value) > kLargest) {
        throw std::domain_error("cannot show " + std::to_string(value) + " as a fixed-point number");
    }
    return RoundHalfEven(Multiply(FromDouble(value), 10000));
}

std::string FixedPointText(double value) {
    const int64_t scaled = FixedPointUnits(value);
    if (scaled == 0) {
        return "0";
    }
    const uint64_t magnitude = static_cast<uint64_t>(scaled < 0 ? -scaled : scaled);
    std::string text = scaled < 0 ? "-" : "";
    text += std::to_string(magnitude / 10000);
    const uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 4 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += DecimalSeparator();
        text += digits;
    }
    return text;
}

TReportLines BuildReportLines(const TBaudResult& result) {
    if (!result.InRange) {
        return {kOutOfRangeLine};
    }
    return {
        "Required  Baud = " + FixedPointText(result.RequestedBaud),
        "Generated Baud = " + FixedPointText(result.GeneratedBaud),
        "Error = " + FixedPointText(result.ErrorPercent) + " %",
        "",
        "BRGH = " + FixedPointText(result.Value),
    };
}

TReportLines WidestReportLines() {
    // A value in range gives at least three quarters of the rate and at most one
    // and a half times it (X = 0 takes RawValue up to 0.5, X = 1 from just above
    // it): six digits before the separator at 115200, and an error from -25 %
    // to 50 %; four decimals each.
    return {
        "Required  Baud = " + FixedPointText(115200),
        "Generated Baud = " + FixedPointText(172799.9999),
        "Error = " + FixedPointText(-24.9999) + " %",
        "BRGH = 255",
        kOutOfRangeLine,
    };
}

TReportLines RunCalculation(const std::string& crystalText, const std::string& brghText,
                            const std::string& baudText) {
    TBaudInputs inputs;
    inputs.CrystalHz = ConvertInputText(crystalText);
    inputs.Brgh = ConvertInputText(brghText);
    inputs.RequestedBaud = ConvertInputText(baudText);
    return BuildReportLines(CalculateBaud(inputs));
}

}  // namespace calc
