// Palette, fonts, the exception guard and the beep of the class library; see toolkit.h.
#include "forms/toolkit.h"

// The toolkit's current Xft face, to ask it which characters it has.
#define FL_INTERNALS
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "forms/application.h"


namespace forms::toolkit {

TRgb RgbOf(TColor color) {
    // The classic desktop scheme the forms are designed for.
    static const std::map<TColor, TRgb> palette = {
        {TColor::clBtnFace, {212, 208, 200}}, {TColor::clBtnShadow, {128, 128, 128}},
        {TColor::clBtnHighlight, {255, 255, 255}}, {TColor::clBtnText, {0, 0, 0}},
        {TColor::clWindow, {255, 255, 255}}, {TColor::clWindowText, {0, 0, 0}},
        {TColor::clHighlight, {10, 36, 106}}, {TColor::clHighlightText, {255, 255, 255}},
        {TColor::clGrayText, {128, 128, 128}}, {TColor::clBlack, {0, 0, 0}},
        {TColor::clMaroon, {128, 0, 0}}, {TColor::clGreen, {0, 128, 0}}, {TColor::clOlive, {128, 128, 0}},
        {TColor::clNavy, {0, 0, 128}}, {TColor::clPurple, {128, 0, 128}}, {TColor::clTeal, {0, 128, 128}},
        {TColor::clGray, {128, 128, 128}}, {TColor::clSilver, {192, 192, 192}}, {TColor::clRed, {255, 0, 0}},
        {TColor::clLime, {0, 255, 0}}, {TColor::clYellow, {255, 255, 0}}, {TColor::clBlue, {0, 0, 255}},
        {TColor::clFuchsia, {255, 0, 255}}, {TColor::clAqua, {0, 255, 255}}, {TColor::clWhite, {255, 255, 255}},
    };
    return palette.at(color);
}

unsigned Color(TColor color) {
    const TRgb rgb = RgbOf(color);
    return fl_rgb_color(rgb.r, rgb.g, rgb.b);
}

namespace {

// Desktop faces that Linux lacks, mapped to metric-compatible Liberation faces.
const std::map<std::string, std::string> substitutes = {
        {"MS Sans Serif", "Liberation Sans"}, {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"}, {"Tahoma", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
};

std::string Family(const std::string& name) {
    const auto found = substitutes.find(name);
    return found == substitutes.end() ? name : found->second;
}

// Says once on standard error when a face that the forms are laid out for (one
// with the designed faces' metrics) is not installed: the toolkit draws in
// whatever Fontconfig substitutes, wider or narrower, and labels may be cut.
void NoteMissingFamily(const std::string& family) {
    static std::set<std::string> checked;
    const bool laidOutFor = std::any_of(substitutes.begin(), substitutes.end(),
                                        [&](const auto& substitute) { return substitute.second == family; });
    if (!laidOutFor || !checked.insert(family).second) return;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern == nullptr) return;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* found = nullptr;
    std::string substitute;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch && found != nullptr) {
        substitute = reinterpret_cast<const char*>(found);
    }
    if (match != nullptr) FcPatternDestroy(match);
    if (strcasecmp(substitute.c_str(), family.c_str()) == 0) return;
    std::fprintf(stderr, "%s: the font \"%s\" is not installed; drawing in \"%s\" instead, where text may not fit\n",
                 Application->Title.c_str(), family.c_str(), substitute.empty() ? "the default font" : substitute.c_str());
}

}  // namespace

std::string FamilyName(const TFont& font) { return Family(font.Name); }

std::string NarrowFamily(const std::string& name) {
    const std::string family = Family(name);
    return family == "Liberation Sans" ? "Liberation Sans Narrow" : family;
}

int FontFace(const TFont& font) {
    // The toolkit keeps the name pointers it is given: keep the names alive.
    static std::deque<std::string> names;
    static std::map<std::string, int> faces;
    static int next = FL_FREE_FONT;
    // A leading ' ', 'B', 'I' or 'P' selects plain, bold, italic or both.
    const char style = font.Bold ? (font.Italic ? 'P' : 'B') : (font.Italic ? 'I' : ' ');
    const std::string name = style + Family(font.Name);
    const auto found = faces.find(name);
    if (found != faces.end()) return found->second;
    NoteMissingFamily(Family(font.Name));
    names.push_back(name);
    Fl::set_font(static_cast<Fl_Font>(next), names.back().c_str());
    faces[name] = next;
    return next++;
}

int FontSize(const TFont& font) {
    // Negative: the character (em) height; positive: the cell height, of which
    // the em takes about nine tenths in these faces.
    if (font.Height < 0) return -font.Height;
    return static_cast<int>(std::lround(font.Height * 0.9));
}

void UseFont(const TFont& font) { fl_font(static_cast<Fl_Font>(FontFace(font)), FontSize(font)); }

bool HasGlyph(const TFont& font, char32_t character) {
    if (character < 0x80) return true;  // every face the forms use covers ASCII
    static std::map<std::pair<int, char32_t>, bool> known;
    const int face = FontFace(font);
    const auto key = std::make_pair(face, character);
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    UseFont(font);
    auto* xft = static_cast<XftFont*>(fl_xftfont);
    const bool has = xft != nullptr && XftCharExists(fl_display, xft, character) == True;
    known[key] = has;
    return has;
}

TFont FallbackFont(const TFont& font) {
    TFont fallback = font;
    fallback.Name = "DejaVu Sans";
    return fallback;
}

namespace {
std::function<void(std::exception_ptr)>& ExceptionHandler() {
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

void Hand(std::exception_ptr error) {
    if (!ExceptionHandler()) std::rethrow_exception(error);
    ExceptionHandler()(std::move(error));
}
}  // namespace

void SetExceptionHandler(std::function<void(std::exception_ptr)> handler) { ExceptionHandler() = std::move(handler); }

void Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        Hand(std::current_exception());
    }
}

int GuardedHandle(const std::function<int()>& handler) {
    try {
        return handler();
    } catch (...) {
        Hand(std::current_exception());
        return 1;
    }
}

void Beep() { fl_beep(FL_BEEP_ERROR); }

}  // namespace forms::toolkit
