// Report text of a calculation: the one number-to-text rule, the report lines,
// and the whole Calculate action from three input texts to lines, without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generator.h"

namespace calc {

/// Ordered lines, each appended as one line of the results area; bytes shown as UTF-8.
using TReportLines = std::vector<std::string>;

/// The only line of a calculation that no X in 0..255 satisfies. Its leading
/// blank and its spelling are what users of the tool have always seen (and
/// what anything that reads the results looks for): kept as they are.
inline constexpr const char* kOutOfRangeLine = " Error Genreating the baud rate";

/// Four-decimal fixed point, halves to even, trailing zeros dropped, the current
/// decimal separator; "0" for anything that rounds to zero. Throws
/// std::domain_error for a value that is not finite or too large for the rule.
std::string FixedPointText(double value);
/// The number FixedPointText prints: value × 10000 rounded as one extended step,
/// then to the nearest integer, halves to even. Throws as FixedPointText does.
int64_t FixedPointUnits(double value);

/// The five lines of a result in range, or the single failure line.
TReportLines BuildReportLines(const TBaudResult& result);

/// The widest line of each kind that a calculation for the window's rates (up
/// to 115200 baud) writes, with the current decimal separator: for sizing the
/// area that shows them.
TReportLines WidestReportLines();

/// Converts crystal, BRGH and baud texts in that order (the first refused text
/// throws TConversionError), calculates and renders the lines.
TReportLines RunCalculation(const std::string& crystalText, const std::string& brghText,
                            const std::string& baudText);

/// The process-wide decimal separator used by FixedPointText; "." by default.
void SetDecimalSeparator(const std::string& separator);
std::string DecimalSeparator();

/// The decimal separator of the user's regional settings: the POSIX locale named
/// by LC_ALL, else LC_NUMERIC, else LANG. "." when none is named, when it is C or
/// POSIX, or when that locale is not installed. Leaves the process locale alone.
std::string ReadRegionalDecimalSeparator();

}  // namespace calc
