// Frequencies pasted as datasheets write them: read in the number formats of
// C, de_DE and fr_FR, taken by the crystal field as one change, and the notes
// that say why input was refused.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "forms/rules/frequency_text.h"
#include "forms/rules/mask_rules.h"
#include "forms/rules/message_text.h"

namespace {

using forms::TFrequencyReading;
using forms::TNumberFormat;

// Decimal separator first, thousands separator second. With kC "20,000" is twenty thousand; with
// kGerman the same text is twenty, because there the comma starts the decimals.
const TNumberFormat kC{".", ","};
const TNumberFormat kGerman{",", "."};
const TNumberFormat kFrench{",", "\u202F"};

// What a reading gives, as the table writes it: the hertz, or why not.
std::string Outcome(const forms::TFrequency& frequency) {
    switch (frequency.reading) {
        // The digits are expected without leading zeros: a pasted 0999999999 comes back as
        // 999999999, and 0 Hz as a single 0.
        case TFrequencyReading::Hertz: return frequency.digits;
        case TFrequencyReading::NotAFrequency: return "no frequency";
        case TFrequencyReading::NotWholeHertz: return "not whole";
        case TFrequencyReading::TooManyDigits: return "too many";
    }
    // No row expects a question mark, so a reading outside the cases above fails its row.
    return "?";
}

struct Row {
    const char* pasted;
    const char* c;       // in C (and English locales)
    const char* german;  // in de_DE: "," decimal, "." thousands
    const char* french;  // in fr_FR: "," decimal, U+202F thousands
};

class FrequencyTable : public testing::TestWithParam<Row> {};

// What a point means depends on the format and on what follows it. In 32.768 kHz, C sees a decimal
// point and gives 32768; German sees grouping, so 32768 kHz gives 32768000; French uses the point
// for neither, but before a unit it counts as decimal and gives 32768. Without a unit French
// refuses 20.000. German still takes 1.5 kHz as 1500, since one digit after the point cannot be a
// group of three.
TEST_P(FrequencyTable, ReadsAsTheLocaleWritesNumbers) {
    const Row& row = GetParam();
    // The 9 is the most digits the hertz may have. 1000.5 MHz is a whole 1000500000 Hz, but that
    // is ten digits, so it is too many; 999.9999995 MHz is 999999999.5 Hz, which has nine digits
    // before the point but is not whole.
    EXPECT_EQ(Outcome(forms::ReadFrequency(row.pasted, kC, 9)), row.c) << row.pasted;
    EXPECT_EQ(Outcome(forms::ReadFrequency(row.pasted, kGerman, 9)), row.german) << row.pasted;
    EXPECT_EQ(Outcome(forms::ReadFrequency(row.pasted, kFrench, 9)), row.french) << row.pasted;
}

// The same table is in the manual page.
INSTANTIATE_TEST_SUITE_P(
    Table, FrequencyTable,
    testing::Values(
        // Units in any case, with or without a space.
        Row{"20 MHz", "20000000", "20000000", "20000000"}, Row{"20MHz", "20000000", "20000000", "20000000"},
        Row{"20 mhz", "20000000", "20000000", "20000000"}, Row{"32768 Hz", "32768", "32768", "32768"},
        Row{"4 MHZ\n", "4000000", "4000000", "4000000"}, Row{"0.5 GHz", "500000000", "500000000", "500000000"},
        // A decimal part: the locale's separator; "." before a unit where it
        // cannot be grouping.
        Row{"11.0592 MHz", "11059200", "11059200", "11059200"},
        Row{"11.0592MHz", "11059200", "11059200", "11059200"},
        Row{"11,0592 MHz", "no frequency", "11059200", "11059200"},
        Row{"32.768 kHz", "32768", "32768000", "32768"},
        Row{"20.000 MHz", "20000000", "too many", "20000000"},
        Row{"1.5 kHz", "1500", "1500", "1500"},
        Row{"1,5 kHz", "no frequency", "1500", "1500"},
        Row{"20000000.0", "20000000", "no frequency", "no frequency"},
        Row{"20000000,0", "no frequency", "20000000", "20000000"},
        // Grouping in threes: spaces of every kind, apostrophes, the locale's
        // thousands separator; one kind throughout.
        Row{"20,000,000", "20000000", "no frequency", "no frequency"},
        Row{"20.000.000", "no frequency", "20000000", "no frequency"},
        Row{"20,000", "20000", "20", "20"},
        Row{"20.000", "20", "20000", "no frequency"},
        Row{"4 000 000", "4000000", "4000000", "4000000"},
        Row{"4\u00A0000\u00A0000", "4000000", "4000000", "4000000"},
        Row{"4\u2009000\u2009000", "4000000", "4000000", "4000000"},
        Row{"4\u202F000\u202F000", "4000000", "4000000", "4000000"},
        Row{"4'000'000", "4000000", "4000000", "4000000"},
        Row{"4\u2019000\u2019000 Hz", "4000000", "4000000", "4000000"},
        Row{"\u00A0 4 000 000 Hz\u202F", "4000000", "4000000", "4000000"},
        Row{"1,843.2 kHz", "1843200", "no frequency", "no frequency"},
        Row{"1.843,2 kHz", "no frequency", "1843200", "no frequency"},
        Row{"4 000'000", "no frequency", "no frequency", "no frequency"},
        Row{"40 00 000", "no frequency", "no frequency", "no frequency"},
        Row{"4000 000", "no frequency", "no frequency", "no frequency"},
        Row{"4  000", "no frequency", "no frequency", "no frequency"},
        // Digits of other scripts, as typed.
        Row{"\uFF12\uFF10 MHz", "20000000", "20000000", "20000000"},
        // Not whole hertz, or more than nine digits of it.
        Row{"11.0592503 MHz", "not whole", "not whole", "not whole"},
        Row{"11.05925 MHz", "11059250", "11059250", "11059250"},
        Row{"32768.5 Hz", "not whole", "not whole", "not whole"},
        Row{"32768.5", "not whole", "no frequency", "no frequency"},
        Row{"20 GHz", "too many", "too many", "too many"},
        Row{"1000000000", "too many", "too many", "too many"},
        Row{"0999999999", "999999999", "999999999", "999999999"},
        Row{"999.9999995 MHz", "not whole", "not whole", "not whole"},
        Row{"1000.5 MHz", "too many", "too many", "too many"},
        Row{"0 Hz", "0", "0", "0"},
        // Not one frequency.
        Row{"1.8432e6", "no frequency", "no frequency", "no frequency"},
        Row{"0x1312D00", "no frequency", "no frequency", "no frequency"},
        Row{"abc", "no frequency", "no frequency", "no frequency"},
        Row{"MHz", "no frequency", "no frequency", "no frequency"},
        Row{"-20 MHz", "no frequency", "no frequency", "no frequency"},
        Row{"20 MHz 20", "no frequency", "no frequency", "no frequency"},
        Row{"20 MHz\n8 MHz", "no frequency", "no frequency", "no frequency"},
        Row{"20 Hz Hz", "no frequency", "no frequency", "no frequency"},
        Row{".5 MHz", "no frequency", "no frequency", "no frequency"},
        Row{"20. MHz", "no frequency", "no frequency", "no frequency"},
        Row{"1.2.3 MHz", "no frequency", "no frequency", "no frequency"},
        Row{"20 kHzz", "no frequency", "no frequency", "no frequency"},
        Row{"", "no frequency", "no frequency", "no frequency"}));

// Sets LC_ALL for one test and restores it after.
class Locale {
public:
    // Changes only the environment, not the C library's current locale, so it affects code that
    // looks LC_ALL up while the object lives. LC_ALL outranks LANG and the single LC_ variables,
    // so their values on the machine do not matter.
    explicit Locale(const char* name) {
        const char* old = std::getenv("LC_ALL");
        had_ = old != nullptr;
        // getenv returns a pointer into the environment, which the setenv below may make stale, so
        // the old value is copied first.
        if (had_) old_ = old;
        setenv("LC_ALL", name, 1);
    }
    ~Locale() {
        // An LC_ALL that was not set is removed again, not left set to an empty value, which is
        // why had_ is kept beside old_.
        if (had_) setenv("LC_ALL", old_.c_str(), 1);
        else unsetenv("LC_ALL");
    }
    // Tries to load the locale and frees it at once; newlocale does not switch the current locale,
    // and a null result means the name cannot be loaded.
    static bool Installed(const char* name) {
        locale_t locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
        if (locale != static_cast<locale_t>(nullptr)) freelocale(locale);
        return locale != static_cast<locale_t>(nullptr);
    }

private:
    bool had_ = false;
    std::string old_;
};

// C and C.UTF-8 define no thousands separator, yet a comma is expected for them. The name that
// cannot be loaded must give the same format as C.
TEST(RegionalNumberFormat, ComesFromTheLocaleWithCommasGroupingWhereItNamesNone) {
    struct Case {
        const char* locale;
        TNumberFormat format;
    };
    for (const Case& c : {Case{"C", kC}, Case{"C.UTF-8", kC}, Case{"no_SUCH.UTF-8", kC}, Case{"de_DE.UTF-8", kGerman},
                          Case{"fr_FR.UTF-8", kFrench}}) {
        // The made-up name is meant to be absent, so it skips this check. For the others a missing
        // locale is reported by name instead of showing up as a puzzling wrong separator, and the
        // loop goes on with the next case.
        if (!Locale::Installed(c.locale) && std::string(c.locale).find("SUCH") == std::string::npos) {
            ADD_FAILURE() << c.locale << " is not installed (scripts/deps.sh makes it)";
            continue;
        }
        // Lives until the end of this pass of the loop, so the format is read under the case's
        // locale and LC_ALL is back before the next case.
        Locale locale(c.locale);
        const TNumberFormat format = forms::RegionalNumberFormat();
        EXPECT_EQ(format.decimal, c.format.decimal) << c.locale;
        EXPECT_EQ(format.thousands, c.format.thousands) << c.locale;
    }
}

TEST(MaskFrequencyPaste, SetsTheWholeFieldAsOneChangeWithTheCaretAfterItsDigits) {
    // The mask has nine digit positions. Content returns all nine, with blanks for the unfilled
    // ones, and Text only the digits: 4000000 is followed by two blanks in Content.
    forms::TEditMask mask("999999999;0; ");
    mask.SetText("4000000");
    mask.MoveCaret(3);  // a frequency replaces everything, wherever the caret is
    // 11.0592 MHz is 11059200 Hz: eight digits and one blank, hence the caret at 8. The trailing
    // line break must not cause a refusal.
    ASSERT_TRUE(mask.Paste("11.0592 MHz\n"));
    EXPECT_EQ(mask.Content(), "11059200 ");
    EXPECT_EQ(mask.Caret(), 8u);
    EXPECT_FALSE(mask.HasSelection());
    // One undo step brings back the old digits and the caret at 3 together.
    ASSERT_TRUE(mask.Undo());
    EXPECT_EQ(mask.Content(), "4000000  ");
    EXPECT_EQ(mask.Caret(), 3u);
    ASSERT_TRUE(mask.Undo());  // redone
    EXPECT_EQ(mask.Text(), "11059200");
    // Pasted again, the same frequency changes nothing and keeps the undo step.
    ASSERT_TRUE(mask.Paste("11.0592 MHz"));
    // Had the repeated paste been recorded as a step, this undo would lead back to 11059200
    // instead of 4000000.
    ASSERT_TRUE(mask.Undo());
    EXPECT_EQ(mask.Text(), "4000000");
    // Read in the format the field was given.
    mask.SetNumberFormat(kGerman);
    ASSERT_TRUE(mask.Paste("20.000.000"));
    EXPECT_EQ(mask.Text(), "20000000");
    // In the German format the comma is the decimal separator and cannot occur twice, so the paste
    // is refused and the field keeps its text.
    EXPECT_FALSE(mask.Paste("20,000,000"));
    EXPECT_EQ(mask.Text(), "20000000");
}

TEST(MaskRefusals, SayWhyInTheirNotes) {
    struct Case {
        const char* typed;  // a character typed, or null for the pasted text
        const char* pasted;
        // Where the caret stands before the input. The text fills seven of nine positions, so a
        // caret at 7 leaves room for two more digits, at 8 for one and at 9 for none; the notes
        // count from there.
        std::size_t caret;
        const char* note;
    };
    // The byte 0xC0 does not occur in valid UTF-8, so the note must name the encoding and not the
    // characters.
    const char* kNotUtf8 = "\xC0\xAF";
    for (const Case& c : {
             Case{"a", nullptr, 0, "Only digits fit here"},
             Case{"\u00BD", nullptr, 0, "Only digits fit here"},
             Case{"5", nullptr, 9, "No more digits fit here"},
             Case{nullptr, "123", 7, "Only two more digits fit here"},
             Case{nullptr, "12", 8, "Only one more digit fits here"},
             Case{nullptr, "1234567890", 0, "Only nine digits fit here"},
             Case{nullptr, "1", 9, "No more digits fit here"},
             Case{nullptr, "abc", 0, "Only digits or a frequency such as 11.0592 MHz fit here"},
             Case{nullptr, " 20 GHz\n", 0, "20 GHz does not fit in nine digits of hertz"},
             Case{nullptr, "11.0592503 MHz", 0, "11.0592503 MHz is not a whole number of hertz"},
             Case{nullptr, "1.00000000000000000000000000000001 Hz", 0, "That frequency is not a whole number of hertz"},
             Case{nullptr, kNotUtf8, 0, "The text is not UTF-8, so it cannot be pasted"},
             Case{nullptr, " \n", 0, "There was no text to paste"},
         }) {
        forms::TEditMask mask("999999999;0; ");
        mask.SetText("4000000");
        mask.MoveCaret(c.caret);
        const bool taken = c.typed != nullptr ? mask.TypeText(c.typed) : mask.Paste(c.pasted);
        EXPECT_FALSE(taken) << c.note;
        EXPECT_EQ(mask.Content(), "4000000  ") << c.note;
        // Refused input must leave no undo step. This also requires that SetText and MoveCaret,
        // called just before, record none.
        EXPECT_FALSE(mask.CanUndo()) << c.note;
        EXPECT_EQ(forms::RefusalText(mask.Refusal()), c.note);
    }
}

TEST(MaskRefusals, TheExampleFrequencyIsWrittenInTheRegionalFormat) {
    forms::TEditMask mask("999999999;0; ");
    mask.SetNumberFormat(kGerman);
    EXPECT_FALSE(mask.Paste("1.8432e6"));
    EXPECT_EQ(forms::RefusalText(mask.Refusal()), "Only digits or a frequency such as 11,0592 MHz fit here");
}

TEST(RefusalText, NamesTheTextAreaAndItsLimit) {
    using forms::TRefusalKind;
    // The limit is given in bytes and shown in a larger unit where it fits: 1 << 20 is 1 MiB, 256
    // * 1024 is 256 KiB, and 1000, less than one KiB, stays in bytes. The area's name turns lower
    // case inside the sentence.
    EXPECT_EQ(forms::RefusalText({TRefusalKind::TooLarge, "Results", std::size_t{1} << 20}),
              "The results area holds at most 1 MiB");
    EXPECT_EQ(forms::RefusalText({TRefusalKind::TooLarge, "", 256 * 1024}), "This text area holds at most 256 KiB");
    EXPECT_EQ(forms::RefusalText({TRefusalKind::TooLarge, "", 1000}), "This text area holds at most 1000 bytes");
    EXPECT_EQ(forms::RefusalText({TRefusalKind::HasNul}), "Text with a NUL character cannot be pasted");
    EXPECT_EQ(forms::RefusalText({}), "");
}

}  // namespace
