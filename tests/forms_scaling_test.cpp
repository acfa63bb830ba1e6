// Forms scaled to the screen's resolution, and the resolution read from the
// display's resources.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "forms/controls/form_loader.h"
#include "forms/controls/form_scaling.h"
#include "forms/rules/scaling.h"
#include "loader_form.h"

namespace {

using forms::test::kGoodForm;
using forms::test::TLoaderForm;

// Checks how a form described as text grows or shrinks with the screen's resolution, and how that
// resolution is read and limited. The first tests load a description into a TLoaderForm, call
// ScaleForm and compare sizes and fonts with worked-out numbers; the parameterized one takes a
// ScaleCase for each screen. The later ones call the arithmetic directly: the parsing of resources
// text, the rounding, and the choice of a resolution that fits the room.
struct ScaleCase {
    int screen;
    int clientWidth, clientHeight, formFont, labelFont;
    int bevelLeft, bevelWidth, bevelHeight, itemHeight;
};

class FormScaling : public testing::TestWithParam<ScaleCase> {};

TEST_P(FormScaling, MultipliesThenDividesWithRounding) {
    const ScaleCase& c = GetParam();
    std::string description = kGoodForm;
    // The odd sizes 101 and 33 make rounding visible: at 144 over 96 they become 151.5 and 49.5,
    // so 152 and 50 are expected. The 16 is the length of the text replaced; were that text
    // missing, find would give npos and replace would throw.
    description.replace(description.find("    Width = 100\n"), 16, "    Width = 101\n");
    description.replace(description.find("    Height = 50\n"), 16, "    Height = 33\n");
    description.replace(description.find("    ItemIndex = 1\n"), 18, "    ItemIndex = 1\n    ItemHeight = 13\n");
    TLoaderForm form(nullptr);
    forms::LoadForm(form, description);
    EXPECT_TRUE(form.Scaled);
    forms::ScaleForm(form, c.screen);
    EXPECT_EQ(form.ClientWidth, c.clientWidth);
    EXPECT_EQ(form.ClientHeight, c.clientHeight);
    EXPECT_EQ(form.Font.Height, c.formFont);
    EXPECT_EQ(form.Bevel1->Font.Height, c.formFont);  // a parent font scales with the form's
    EXPECT_EQ(form.Label1->Font.Height, c.labelFont);
    EXPECT_EQ(form.Bevel1->Left, c.bevelLeft);
    // The bevel is designed with Left and Top both 8, so one expected value serves for both.
    EXPECT_EQ(form.Bevel1->Top, c.bevelLeft);
    EXPECT_EQ(form.Bevel1->Width, c.bevelWidth);
    EXPECT_EQ(form.Bevel1->Height, c.bevelHeight);
    EXPECT_EQ(form.ListBox1->ItemHeight, c.itemHeight);
    EXPECT_EQ(form.Left, 240);  // placed as designed
    EXPECT_EQ(form.Top, 154);
}

// The 96 row must leave every size as designed. At 120 the client width is 577 * 120 / 96 =
// 721.25, so 721; at 144 it is 865.5, so 866.
INSTANTIATE_TEST_SUITE_P(Table, FormScaling,
                         testing::Values(ScaleCase{96, 577, 177, -11, -16, 8, 101, 33, 13},
                                         ScaleCase{120, 721, 221, -14, -20, 10, 126, 41, 16},
                                         ScaleCase{144, 866, 266, -17, -24, 12, 152, 50, 20},
                                         ScaleCase{192, 1154, 354, -22, -32, 16, 202, 66, 26}));

TEST(FormScaling, ScaledFalseAndTheDesignedResolutionAreRead) {
    std::string description = kGoodForm;
    description.replace(description.find("  Color = clBtnFace\n"), 20,
                        "  Color = clBtnFace\n  Scaled = False\n  PixelsPerInch = 120\n");
    TLoaderForm form(nullptr);
    forms::LoadForm(form, description);
    EXPECT_FALSE(form.Scaled);
    EXPECT_EQ(form.PixelsPerInch, 120);
    // ScaleForm scales even though Scaled is false, so heeding that flag is up to its caller. 577
    // * 96 / 120 = 461.6 gives 462, and -11 gives -8.8, so -9.
    forms::ScaleForm(form, 96);  // what a scaled form designed at 120 would get on a 96 screen
    EXPECT_EQ(form.ClientWidth, 462);
    EXPECT_EQ(form.Font.Height, -9);
}

TEST(ScreenResolution, ReadsXftDpiAndDistrustsOddValues) {
    // Zero, negative, unreadable and overflowing values fall back to 96, while readable ones out
    // of range are clamped to 48 or 480. A fraction is rounded, the last of repeated entries wins,
    // and the name must match whole.
    const std::pair<const char*, int> cases[] = {
        {"", 96},
        {"Xft.dpi:\t192\n", 192},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi:\t120\r\n", 120},
        {"Xft.dpi: 96.6", 97},
        {"Xft.dpi:\t0\n", 96},
        {"Xft.dpi:\t-5\n", 96},
        {"Xft.dpi:\tbig\n", 96},
        {"Xft.dpi:\t1e400\n", 96},
        {"Xft.dpi:\t1000\n", 480},
        {"Xft.dpi:\t20\n", 48},
        {"Xft.dpi:\t120\nXft.dpi:\t192\n", 192},
        {"NotXft.dpi:\t192\n", 96},
    };
    for (const auto& [resources, expected] : cases) {
        EXPECT_EQ(forms::ScreenPixelsPerInch(resources), expected) << resources;
    }
}

TEST(ScreenResolution, MulDivRoundsHalvesAwayFromZero) {
    EXPECT_EQ(forms::MulDiv(3, 1, 2), 2);
    EXPECT_EQ(forms::MulDiv(-3, 1, 2), -2);
    // -11 * 144 / 96 is -16.5, the form font's case in the table above.
    EXPECT_EQ(forms::MulDiv(-11, 144, 96), -17);
    EXPECT_EQ(forms::MulDiv(0, 192, 96), 0);
}

TEST(ScreenResolution, AFormTooLargeForTheRoomGetsTheLargestResolutionThatFits) {
    struct Case {
        int wanted, roomWidth, roomHeight, expected;
    };
    // An exact fit counts: 1154 by 354 still gets 192, but one pixel less in width gives 191,
    // where the width is 1148. Either side can be the limit: in a height of 300, 162 gives 299 and
    // 163 would give 301. The last case stops at 24 although the form still doesn't fit.
    for (const Case& c : {Case{192, 1600, 1200, 192}, Case{192, 1154, 354, 192}, Case{192, 1153, 1000, 191},
                          Case{192, 1021, 700, 169}, Case{192, 797, 540, 132}, Case{192, 2000, 300, 162},
                          Case{96, 577, 177, 96}, Case{120, 400, 300, 66}, Case{96, 10, 10, 24}}) {
        EXPECT_EQ(forms::FittingResolution(577, 177, 96, c.wanted, c.roomWidth, c.roomHeight), c.expected)
            << c.roomWidth << "x" << c.roomHeight;
    }
}

}  // namespace
