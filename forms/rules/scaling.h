// Forms follow the screen's resolution: a form designed at its PixelsPerInch is
// scaled to the screen's as it is created, as integer figures multiplied and
// divided with rounding, so that the designed resolution changes nothing. Also
// the screen's resolution itself, which the toolkit code scales its own figures by.
#pragma once

#include <string_view>

namespace forms {

/// The screen's resolution, read from the display's resources at start-up (96
/// until then), and a figure designed at 96 pixels per inch scaled to it.
void SetScreenResolution(int pixelsPerInch);
int ScreenResolution();
int Scaled(int designed);

/// number × numerator ÷ denominator, rounded to the nearest integer, halves away
/// from zero. The denominator is positive.
int MulDiv(int number, int numerator, int denominator);

/// The resolution that an X resource database text (the RESOURCE_MANAGER
/// property) gives in its Xft.dpi line: 96 without one or for a value that is
/// not a positive number, clamped to 48..480 otherwise.
int ScreenPixelsPerInch(std::string_view resources);

/// The resolution to scale a form of width x height pixels (designed at
/// `designed` pixels per inch) to: `wanted`, or where that does not fit the
/// room, the largest that does (whole pixels per inch), at least 24.
int FittingResolution(int width, int height, int designed, int wanted, int roomWidth, int roomHeight);

}  // namespace forms
