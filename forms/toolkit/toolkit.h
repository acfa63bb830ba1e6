// Internal to the class library: the fixed palette, the font mapping, the
// exception guard and the beep shared by its toolkit code. Declared without toolkit types so
// that no header carries the toolkit; the .cpp files convert.
#pragma once

#ifdef VANTOREL_TIMING_LOG
#include <chrono>
#endif
#include <exception>
#include <functional>
#include <string>

#include "forms/rules/graphics.h"

namespace forms::toolkit {

/// The toolkit colour (an RGB colour index) of a palette entry.
unsigned Color(TColor color);
/// Starts reading the font configuration beside the start-up's other work; the
/// first FontFace waits for it. Where the faces matched at an earlier start
/// still hold, the configuration is read only after the first frame.
void PrepareFonts();
/// Draws on the display through a driver that keeps each face's widths of the
/// ASCII characters; before the first face is used.
void KeepCharacterWidths();
/// The first frame is on the screen: what waited for it (the note of a face
/// that is not installed, the faces asked again to be kept) is done now.
/// program names the program in such notes.
void FirstFrameDrawn(const std::string& program);
/// A palette entry's red, green and blue, 0..255 each.
struct TRgb {
    unsigned char r, g, b;
};
TRgb RgbOf(TColor color);
/// The toolkit font index for a font's face and style; registered on first use.
int FontFace(const TFont& font);
/// The narrow variant of a face's family, for text that must fit a fixed width;
/// the family itself when there is none.
std::string NarrowFamily(const std::string& name);
/// The family the font's face is drawn in (a desktop face Linux lacks is
/// drawn in a metric-compatible one).
std::string FamilyName(const TFont& font);
/// Pixel size for the font's height as designed at 96 pixels per inch.
int FontSize(const TFont& font);
/// Makes the font current for the toolkit's text drawing and measuring.
void UseFont(const TFont& font);
/// Whether the face the font maps to has a glyph for the character.
bool HasGlyph(const TFont& font, char32_t character);
/// The face that draws what a font's own face has no glyph for: the font with
/// a face of wide coverage (DejaVu Sans, from fonts-dejavu-core).
TFont FallbackFont(const TFont& font);
/// The face a character is drawn in: the font's own, else the fallback, else
/// whichever installed face has it (a Japanese one for what an input method
/// composes); the fallback when none has.
TFont FaceFor(const TFont& font, char32_t character);

/// Where an exception that leaves code called from the toolkit goes: the
/// application object sets it and shows such errors once the event has been
/// dispatched. Without one the exception travels on.
void SetExceptionHandler(std::function<void(std::exception_ptr)> handler);
/// Runs code called from the toolkit; an exception it throws goes to the handler.
void Guarded(const std::function<void()>& action);
/// The same for event handlers, which answer whether they used the event.
int GuardedHandle(const std::function<int()>& handler);

/// The error beep, for an edit or a paste that is refused.
void Beep();

#ifdef VANTOREL_TIMING_LOG
/// Benchmark builds only: logs "<what>-to-screen-us" with the microseconds from
/// start to the work's frame being drawn and on the display.
void LogToScreen(const char* what, std::chrono::steady_clock::time_point start);
#endif

}  // namespace forms::toolkit
