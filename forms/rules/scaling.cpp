// The arithmetic of scaling to the screen's resolution; see scaling.h.
#include "forms/rules/scaling.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>


namespace forms {

namespace {
// Holds the screen's resolution in one function-local static that starts at 96, and does the
// integer arithmetic that scales figures to it. SetScreenResolution overwrites the value and
// Scaled reads it at each call, so a figure scaled earlier keeps the older resolution.
// ScreenPixelsPerInch and FittingResolution leave it alone and just return a figure.
int& Resolution() {
    static int pixelsPerInch = 96;
    return pixelsPerInch;
}
}  // namespace

void SetScreenResolution(int pixelsPerInch) { Resolution() = pixelsPerInch; }
int ScreenResolution() { return Resolution(); }
int Scaled(int designed) { return MulDiv(designed, Resolution(), 96); }

int MulDiv(int number, int numerator, int denominator) {
    const int64_t product = int64_t{number} * numerator;
    const int64_t half = denominator / 2;
    // Division truncates towards zero, so a negative product is rounded as its positive twin: -2 ×
    // 120 ÷ 96 gives -((240 + 48) / 96) = -3.
    const int64_t rounded = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(rounded);
}

int ScreenPixelsPerInch(std::string_view resources) {
    constexpr int kDefault = 96, kLowest = 48, kHighest = 480;
    constexpr std::string_view kName = "Xft.dpi:";
    int found = kDefault;
    // The last setting of a resource wins, as xrdb merges them.
    for (std::size_t start = 0; start < resources.size();) {
        std::size_t end = resources.find('\n', start);
        if (end == std::string_view::npos) end = resources.size();
        std::string_view line = resources.substr(start, end - start);
        start = end + 1;
        if (line.substr(0, kName.size()) != kName) continue;
        line.remove_prefix(kName.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
        double value = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The number must fill the whole value: "120dpi" puts the default back, even after an
        // earlier valid line.
        if (error != std::errc() || rest != line.data() + line.size() || !std::isfinite(value) || value <= 0) {
            found = kDefault;
            continue;
        }
        found = static_cast<int>(std::lround(std::clamp(value, double{kLowest}, double{kHighest})));
    }
    return found;
}

int FittingResolution(int width, int height, int designed, int wanted, int roomWidth, int roomHeight) {
    constexpr int kLowest = 24;
    int resolution = wanted;
    // Stepping down through MulDiv tests the rounded size itself. Width 1000 at 96 with room for
    // 1200 stops at 115 (1198 pixels), as 116 gives 1208.
    while (resolution > kLowest &&
           (MulDiv(width, resolution, designed) > roomWidth || MulDiv(height, resolution, designed) > roomHeight)) {
        --resolution;
    }
    return resolution;
}

}  // namespace forms
