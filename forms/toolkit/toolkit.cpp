// Palette, fonts, the exception guard and the beep of the class library; see toolkit.h.
#include "forms/toolkit/toolkit.h"

// The toolkit's current Xft face, to ask it which characters it has.
#define FL_INTERNALS
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <strings.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "forms/toolkit/font_matches.h"

namespace forms::toolkit {

TRgb RgbOf(TColor color) {
    // The classic desktop scheme the forms are designed for.
    static const std::map<TColor, TRgb> palette = {
        {TColor::clBtnFace, {212, 208, 200}}, {TColor::clBtnShadow, {128, 128, 128}},
        {TColor::clBtnHighlight, {255, 255, 255}}, {TColor::clBtnText, {0, 0, 0}},
        {TColor::clWindow, {255, 255, 255}}, {TColor::clWindowText, {0, 0, 0}},
        {TColor::clHighlight, {10, 36, 106}}, {TColor::clHighlightText, {255, 255, 255}},
        {TColor::clGrayText, {128, 128, 128}}, {TColor::clInfoBk, {255, 255, 225}},
        {TColor::clInfoText, {0, 0, 0}}, {TColor::clBlack, {0, 0, 0}},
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
// Asked once the first frame is on the screen (a match costs about a
// millisecond that the frame does not need); faces first used later, at once.
bool framed = false;
std::vector<std::string> unchecked;
std::string programName;  // as the notes name the program

void CheckFamily(const std::string& family) {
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
                 programName.c_str(), family.c_str(), substitute.empty() ? "the default font" : substitute.c_str());
}

void NoteMissingFamily(const std::string& family) {
    static std::set<std::string> checked;
    const bool laidOutFor = std::any_of(substitutes.begin(), substitutes.end(),
                                        [&](const auto& substitute) { return substitute.second == family; });
    if (!laidOutFor || !checked.insert(family).second) return;
    if (framed) {
        CheckFamily(family);
    } else {
        unchecked.push_back(family);
    }
}

}  // namespace

std::string FamilyName(const TFont& font) { return Family(font.Name); }

std::string NarrowFamily(const std::string& name) {
    const std::string family = Family(name);
    return family == "Liberation Sans" ? "Liberation Sans Narrow" : family;
}

namespace {
// Reading fontconfig's configuration and caches takes some 4 to 6 ms before the
// first face can be matched; the display is opened and the form read meanwhile.
struct Preparation {
    std::thread thread;
    ~Preparation() {  // a program that ends before its first face (no display, say)
        if (thread.joinable()) thread.join();
    }
};
std::thread& FontPreparation() {
    static Preparation preparation;
    return preparation.thread;
}
void FinishFontPreparation() {
    if (FontPreparation().joinable()) FontPreparation().join();
}
}  // namespace

void PrepareFonts() {
    // Where the matches of an earlier start still hold (their stamps are
    // checked on the thread too), the configuration is read only once the
    // first frame is on the screen.
    matches::SetConfigurationReader(FinishFontPreparation);
    const auto inTurn = [] { matches::LoadKept(); };
    // With only a few descriptors allowed, fontconfig's files and the display's
    // connection would compete for them: then they are opened in turn.
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur < 64) return inTurn();
    // With the address space limited (ulimit -v), the thread's stack (8 MB by
    // default) and fontconfig's allocations would compete with the display's
    // and the form's for it: where a limit lets the thread start, the rest may
    // then fail for want of what the stack took, and fontconfig running short
    // beside the start-up fails, or crashes, whenever it happens to. Then the
    // configuration is read in turn too, as the first face is matched.
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) return inTurn();
    if (FontPreparation().joinable()) return;
    // One heap for every thread: glibc would give the thread an arena of its own,
    // address space reserved for good, where the program's later allocations
    // could go when memory is short (and then not fail as they should).
    mallopt(M_ARENA_MAX, 1);
    try {
        FontPreparation() = std::thread([] {
            if (!matches::LoadKeptOrNone()) FcInit();
        });
    } catch (const std::system_error&) {
        // No thread to be had (memory short, say): the first face reads them.
        inTurn();
    }
}

namespace {
// FLTK 1.3's text editor wraps its lines by measuring each character alone,
// through Xft, whenever it lays text out: some 300 instructions a character,
// most of the time of a large paste or of a key in a long line. This driver
// keeps the width Xft first gave for each ASCII character of each face (the
// toolkit keeps a face's descriptor for the program's life, and faces are
// only ever added) and gives the same figure again without asking.
class WidthKeepingDriver : public Fl_Xlib_Graphics_Driver {
public:
    double width(const char* text, int length) override {
        Fl_Font_Descriptor* face = font_descriptor();
        if (length != 1 || face == nullptr || static_cast<unsigned char>(*text) >= kKept) {
            return Fl_Xlib_Graphics_Driver::width(text, length);
        }
        const auto character = static_cast<unsigned char>(*text);
        if (face != face_) {
            face_ = face;
            auto [found, added] = widths_.try_emplace(face);
            if (added) found->second.fill(kUnknown);
            kept_ = &found->second;
        }
        double& width = (*kept_)[character];
        if (width == kUnknown) width = Fl_Xlib_Graphics_Driver::width(text, length);
        return width;
    }

    /// The toolkit made its own driver for good: it is kept here, reachable.
    void Replace(Fl_Graphics_Driver* toolkits) { replaced_ = toolkits; }

private:
    Fl_Graphics_Driver* replaced_ = nullptr;
    static constexpr unsigned kKept = 0x80;
    static constexpr double kUnknown = -1e300;
    std::map<Fl_Font_Descriptor*, std::array<double, kKept>> widths_;
    Fl_Font_Descriptor* face_ = nullptr;
    std::array<double, kKept>* kept_ = nullptr;
};
}  // namespace

void KeepCharacterWidths() {
    static WidthKeepingDriver driver;
    Fl_Display_Device* display = Fl_Display_Device::display_device();
    if (display->driver() == &driver) return;
    driver.Replace(display->driver());
    display->driver(&driver);
    display->set_current();
}

void FirstFrameDrawn(const std::string& program) {
    programName = program;
    framed = true;
    matches::Settle();
    for (const std::string& family : unchecked) CheckFamily(family);
    unchecked.clear();
}

int FontFace(const TFont& font) {
    if (FontPreparation().joinable()) FontPreparation().join();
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
    // The toolkit forgets the current font whenever a face is named, even a new
    // one; its next save and restore of the current font (as each fl_height
    // makes) would then open its default face at size 0 for nothing.
    const Fl_Font current = fl_font();
    const Fl_Fontsize currentSize = fl_size();
    Fl::set_font(static_cast<Fl_Font>(next), names.back().c_str());
    if (current >= 0 && currentSize > 0) fl_font(current, currentSize);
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
// The family of the installed face fontconfig matches to the character, if
// one has it; "" when none does.
std::string FamilyCovering(char32_t character) {
    std::string family;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    if (pattern != nullptr && wanted != nullptr && FcCharSetAddChar(wanted, character) &&
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted) && FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcCharSet* has = nullptr;
            FcChar8* name = nullptr;
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, character) &&
                FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
                family = reinterpret_cast<const char*>(name);
            }
            FcPatternDestroy(match);
        }
    }
    if (wanted != nullptr) FcCharSetDestroy(wanted);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return family;
}
}  // namespace

TFont FaceFor(const TFont& font, char32_t character) {
    if (HasGlyph(font, character)) return font;
    TFont face = FallbackFont(font);
    if (HasGlyph(face, character)) return face;
    static std::map<char32_t, std::string> families;
    auto [found, added] = families.try_emplace(character);
    if (added) found->second = FamilyCovering(character);
    if (!found->second.empty()) face.Name = found->second;
    return face;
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

#ifdef VANTOREL_TIMING_LOG
void LogToScreen(const char* what, std::chrono::steady_clock::time_point start) {
    Fl::flush();
    XSync(fl_display, False);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "%s-to-screen-us %lld\n", what,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}
#endif

}  // namespace forms::toolkit
