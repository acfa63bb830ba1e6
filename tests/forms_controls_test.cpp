// The controls' state apart from the toolkit: list items and selection, memo
// lines, tab order, the label-for rule, what a listener hears of changes, and
// what an input method composes, which is no part of a text control's text.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "forms/controls/form_loader.h"
#include "forms/controls/labelling.h"
#include "forms/controls/list_box.h"
#include "forms/controls/mask_edit.h"
#include "forms/controls/memo.h"
#include "forms/rules/memo_rules.h"
#include "loader_form.h"

namespace {

using forms::TControl;

// ----- list box

TEST(ListTypeAhead, APrefixFirstThenOneCharacterAgainWalksTheItemsStartingWithIt) {
    forms::TListBox list(nullptr);
    list.Items().Assign({"600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600",
                         "115200"});
    struct Case {
        int origin;
        const char* typed;
        const char* selected;  // nullptr: nothing matches
    };
    // The whole typed text is tried as a prefix first; only if no item has it, and it is one
    // character repeated, does it step through the items starting with that character. From origin
    // 0, "11" finds 115200, "111" has no prefix match and takes the third item with a 1, 19200,
    // "1111" the fourth, and "11111" wraps round to 1200. A single character looks past the
    // origin, so "1" from 1200 gives 14400, while "57" from 57600 comes back to 57600.
    for (const Case& c : {Case{0, "57", "57600"}, Case{0, "19", "19200"}, Case{0, "11", "115200"},
                          Case{0, "1152", "115200"}, Case{0, "960", "9600"}, Case{0, "1", "1200"},
                          Case{0, "111", "19200"}, Case{0, "1111", "115200"}, Case{0, "11111", "1200"},
                          Case{1, "1", "14400"}, Case{9, "5", "56000"}, Case{8, "57", "57600"},
                          Case{9, "57", "57600"}, Case{-1, "6", "600"}, Case{0, "7", nullptr},
                          Case{0, "58", nullptr}}) {
        const int index = list.ItemTypedAhead(c.origin, c.typed);
        if (c.selected == nullptr) {
            EXPECT_EQ(index, -1) << c.typed;
        } else {
            // The ASSERT ends the test here, so a failed search never indexes the items with -1.
            ASSERT_GE(index, 0) << c.typed;
            EXPECT_EQ(list.Items()[index], c.selected) << c.origin << " " << c.typed;
        }
    }
    forms::TListBox letters(nullptr);
    letters.Items().Assign({"Alpha", "beta", "Bravo"});
    // Case is ignored. "BR" is a prefix of Bravo; "bb" is a prefix of nothing, so it counts as b
    // twice and takes the second item with that letter, after beta.
    EXPECT_EQ(letters.ItemTypedAhead(0, "BR"), 2);
    EXPECT_EQ(letters.ItemTypedAhead(0, "bb"), 2);
}

TEST(ListScrolling, AOneItemListSelectsWhatItScrollsToATallerOneOnlyScrolls) {
    const auto list = [](int height) {
        auto box = std::make_unique<forms::TListBox>(nullptr);
        box->Items().Assign({"600", "1200", "2400", "4800", "9600"});
        box->ItemHeight = 24;
        box->Height = height;
        box->SetItemIndex(0);
        return box;
    };
    const auto oneRow = list(33);
    // What follows holds only for a list with a single full row, hence an ASSERT: with more rows
    // the selection would stay where it is.
    ASSERT_EQ(oneRow->VisibleItems(), 1);
    for (int notch = 0; notch < 3; ++notch) oneRow->ScrollBy(1);
    EXPECT_EQ(oneRow->ItemIndex(), 3);  // 4800, shown and selected
    EXPECT_EQ(oneRow->TopIndex(), 3);
    // 3 + 9 is past the five items, so the list stops at index 4.
    oneRow->ScrollBy(9);
    EXPECT_EQ(oneRow->ItemIndex(), 4);  // the last one; no further
    oneRow->ScrollTo(1);                // the scroll bar
    EXPECT_EQ(oneRow->ItemIndex(), 1);
    EXPECT_EQ(oneRow->TopIndex(), 1);
    // Three rows of 24 and 4 pixels for the frame.
    const auto tall = list(4 + 3 * 24);
    ASSERT_EQ(tall->VisibleItems(), 3);
    tall->ScrollBy(1);
    EXPECT_EQ(tall->TopIndex(), 1);
    EXPECT_EQ(tall->ItemIndex(), 0);
    // Five items with three in view leave 2 as the largest top index, so 1 + 5 is cut to 2 and the
    // selection stays at 0.
    tall->ScrollBy(5);
    EXPECT_EQ(tall->TopIndex(), 2);  // as far as the last item shows
    EXPECT_EQ(tall->ItemIndex(), 0);
}


TEST(ListBox, KeepsItsSelectionInsideTheItems) {
    forms::TListBox list(nullptr);
    list.Items().Assign({"600", "1200", "2400"});
    EXPECT_EQ(list.ItemIndex(), -1);
    list.SetItemIndex(2);
    // -1 is the one negative index accepted, and means that nothing is selected; other indexes
    // outside the items throw before the selection is touched.
    EXPECT_THROW(list.SetItemIndex(3), std::out_of_range);
    EXPECT_THROW(list.SetItemIndex(-2), std::out_of_range);
    EXPECT_EQ(list.ItemIndex(), 2);  // a refused index changes nothing
    EXPECT_EQ(list.Items()[2], "2400");
    EXPECT_THROW(list.Items()[3], std::out_of_range);
    list.SetItemIndex(-1);
    EXPECT_EQ(list.ItemIndex(), -1);
    list.SetItemIndex(1);
    // Cleared while item 1 is selected: the selection and the scroll position must be reset with
    // the items, or they would point at items that are gone.
    list.Items().Clear();
    EXPECT_EQ(list.Items().Count(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.TopIndex(), 0);
}

TEST(ListBox, SelectsInViewScrollingAsLittleAsItTakes) {
    forms::TListBox list(nullptr);
    list.Height = 52;  // two items of 24 inside the sunken frame
    list.ItemHeight = 24;
    list.Items().Assign({"0", "1", "2", "3", "4", "5"});
    ASSERT_EQ(list.VisibleItems(), 2);
    const std::pair<int, std::pair<int, int>> steps[] = {
        {3, {3, 2}}, {2, {2, 2}}, {0, {0, 0}}, {99, {5, 4}}, {-5, {0, 0}},
    };
    // The steps share one list, so each starts from the scroll position the last one left.
    // Selecting 3 from top 0 scrolls only to 2, which shows 3 as the lower of two rows; 2 is then
    // already in view and moves nothing; 0 scrolls back up. 99 and -5 are clamped to the last and
    // first items.
    for (const auto& [select, expected] : steps) {
        list.SelectInView(select);
        EXPECT_EQ(std::make_pair(list.ItemIndex(), list.TopIndex()), expected) << "select " << select;
    }
    list.SetTopIndex(99);
    EXPECT_EQ(list.TopIndex(), 4);  // the last page, not past it
    forms::TListBox empty(nullptr);
    // With no items there is nothing to clamp 0 to, so the selection stays at -1 and nothing is
    // thrown.
    empty.SelectInView(0);
    EXPECT_EQ(empty.ItemIndex(), -1);
}

TEST(ListBox, ItemBoundsFollowTheScrolling) {
    forms::TListBox list(nullptr);
    list.Left = 10;
    list.Top = 20;
    list.Width = 90;
    list.Height = 33;  // one item in full, as in the main window
    list.ItemHeight = 24;
    list.Items().Assign({"600", "1200", "2400"});
    EXPECT_EQ(list.VisibleItems(), 1);
    // ItemBounds gives the whole row at the control's full width, in the same coordinates as Left
    // and Top, and takes no account of clipping; ItemShownBounds, further down, gives the part
    // that is drawn.
    const forms::TRect first = list.ItemBounds(0), second = list.ItemBounds(1);
    EXPECT_EQ(first.Left, 10);
    EXPECT_EQ(first.Width, 90);
    EXPECT_EQ(first.Height, 24);
    EXPECT_GT(first.Top, 20);  // inside the frame
    EXPECT_EQ(second.Top - first.Top, 24);
    list.SetTopIndex(1);
    EXPECT_EQ(list.ItemBounds(1).Top, first.Top);
    // What is drawn of each: inside the frame and beside the scroll bar; the
    // next item's top sliver; nothing of the items above or further below.
    const int frame = first.Top - 20;
    const forms::TRect shown = list.ItemShownBounds(1), sliver = list.ItemShownBounds(2);
    EXPECT_EQ(shown.Top, first.Top);
    EXPECT_GT(shown.Left, 10);
    EXPECT_LT(shown.Left + shown.Width, 10 + 90);
    EXPECT_EQ(shown.Height, 24);
    EXPECT_EQ(sliver.Top, shown.Top + 24);
    // The sliver gets what one full row leaves inside the frame: 33 - 24 - 2 × frame pixels. The
    // frame's thickness is measured from the first row above, not assumed.
    EXPECT_EQ(sliver.Top + sliver.Height, 20 + 33 - frame);  // the frame's inner bottom
    EXPECT_TRUE(list.ItemShownBounds(0).Empty());
    list.SetTopIndex(0);
    // From top 0 the third row would start 48 pixels below the frame's inner top, beyond a control
    // 33 high.
    EXPECT_TRUE(list.ItemShownBounds(2).Empty());
}

// ----- memo lines

TEST(MemoLines, AddedLinesEndInABreakAndReadBackWhole) {
    forms::TMemo memo(nullptr);
    for (const char* line : {"Required  Baud = 600", "", "BRGH = 103"}) memo.Lines().Add(line);
    EXPECT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines()[0], "Required  Baud = 600");
    EXPECT_EQ(memo.Lines()[1], "");
    EXPECT_EQ(memo.Lines()[2], "BRGH = 103");
    // The break that ends the last line opens no fourth, empty line.
    EXPECT_THROW(memo.Lines()[3], std::out_of_range);
    EXPECT_EQ(memo.Text(), "Required  Baud = 600\n\nBRGH = 103\n");
    EXPECT_EQ(memo.Lines().Text(), memo.Text());
    memo.Lines().Clear();
    EXPECT_EQ(memo.Lines().Count(), 0);
    EXPECT_EQ(memo.Text(), "");
}

TEST(MemoLines, TypedTextWithoutABreakIsALastLine) {
    forms::TMemo memo(nullptr);
    // This text has no break at its end but still counts as a line. Add must therefore put a break
    // after it first, or the two would run together as "typedadded".
    EXPECT_TRUE(memo.ReplaceText(0, 0, "typed", forms::TReplace::InPlace));
    EXPECT_EQ(memo.Lines().Count(), 1);
    memo.Lines().Add("added");  // on a line of its own
    EXPECT_EQ(memo.Text(), "typed\nadded\n");
    // The text is 12 bytes long here, so 100 and 200 both become 12 and the call is a plain
    // insertion. What follows the final break is then a third line.
    EXPECT_TRUE(memo.ReplaceText(100, 200, "!", forms::TReplace::InPlace));  // clamped to the end
    EXPECT_EQ(memo.Text(), "typed\nadded\n!");
    EXPECT_EQ(memo.Lines()[2], "!");
}

TEST(MemoLines, BeforeItsWidgetTheMemoKeepsItsRules) {
    forms::TMemo memo(nullptr);
    memo.Lines().Add("Required  Baud = 600");
    const std::string before = memo.Text();
    // Refused whole: a byte that is not UTF-8, a NUL, more than the limit.
    for (const std::string& text : {std::string("\xFF"), std::string("a\0b", 3),
                                     std::string(forms::kMemoLimit, 'x')}) {
        // The last text would fit in an empty memo. It is refused because the limit applies to the
        // result, and an insertion at 0 keeps the 21 bytes already there.
        EXPECT_FALSE(memo.ReplaceText(0, 0, text, forms::TReplace::InPlace)) << text.size();
        EXPECT_EQ(memo.Text(), before);
    }
    // In place of what is there, up to the limit exactly.
    EXPECT_TRUE(
        memo.ReplaceText(0, before.size(), std::string(forms::kMemoLimit, 'x'), forms::TReplace::InPlace));
    EXPECT_EQ(memo.Text().size(), forms::kMemoLimit);
    // Add reports a full memo by throwing, where ReplaceText returns a refusal.
    EXPECT_THROW(memo.Lines().Add("more"), std::length_error);
    // The new character is two bytes long and replaces the whole text, so a full memo can still be
    // edited down.
    EXPECT_TRUE(memo.ReplaceText(0, forms::kMemoLimit, "\u066B", forms::TReplace::InPlace));
    EXPECT_EQ(memo.Text(), "\u066B");
}

// ----- tab order

TEST(TabOrder, ListsTheFocusableControlsByTabOrder) {
    forms::test::TLoaderForm form(nullptr);
    forms::LoadForm(form, forms::test::kGoodForm);
    // The expected list can be built only after LoadForm, which sets the form's control pointers.
    const std::vector<TControl*> expected = {form.Button1, form.ListBox1, form.MaskEdit1, form.Memo1};
    EXPECT_EQ(form.TabOrderList(), expected);  // no bevel, no label
}

// ----- which label stands for a control

struct Placed {
    char kind;  // 'B' bevel, 'L' label, 'C' the control
    int left, top, width, height;
};

struct LabelCase {
    const char* what;
    std::vector<Placed> layout;
    // In the main window case the field lies inside bevels 0 and 1. Label 3 stands in bevel 2,
    // beside them, so the answer is label 4, whose bottom at 24 + 20 = 44 is just above the
    // field's top at 48.
    int expected;  // index of the label in layout, or -1
};

class LabelFor : public testing::TestWithParam<LabelCase> {};

// A label may reach a little into the control and still count as above it. With the control's top
// at 30, a label from 14 to 34 overlaps by 4 and is taken; one from 15 to 35 overlaps by 5 and is
// not. A label starting at x 60 is not above a control that ends at 50.
TEST_P(LabelFor, TheNearestLabelAboveInsideTheSameBevel) {
    std::vector<std::unique_ptr<TControl>> controls;
    TControl* control = nullptr;
    for (const Placed& p : GetParam().layout) {
        std::unique_ptr<TControl> made;
        if (p.kind == 'B') made = std::make_unique<forms::TBevel>(nullptr);
        else if (p.kind == 'L') made = std::make_unique<forms::TLabel>(nullptr);
        else made = std::make_unique<forms::TMaskEdit>(nullptr);
        made->Left = p.left;
        made->Top = p.top;
        made->Width = p.width;
        made->Height = p.height;
        // Taken before the move below; moving the unique_ptr leaves the control itself in place,
        // so the pointer stays good.
        if (p.kind == 'C') control = made.get();
        controls.push_back(std::move(made));
    }
    const int expected = GetParam().expected;
    // The forms:: is needed, since inside this test a bare LabelFor names the fixture class.
    // Controls are pushed in layout order, so expected indexes both; it must be the index of an
    // 'L', or the cast would be wrong.
    EXPECT_EQ(forms::LabelFor(controls, *control),
              expected < 0 ? nullptr : static_cast<const forms::TLabel*>(controls[static_cast<std::size_t>(expected)].get()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LabelFor,
    testing::Values(
        // The main window's crystal field, its label and the baud list's label beside them.
        LabelCase{"main window", {{'B', 16, 16, 121, 73}, {'B', 8, 8, 329, 89}, {'B', 144, 16, 105, 73},
                                  {'L', 152, 24, 87, 20}, {'L', 24, 24, 95, 20}, {'C', 24, 48, 97, 32}}, 4},
        LabelCase{"the nearer of two", {{'L', 0, 0, 50, 10}, {'L', 0, 20, 50, 10}, {'C', 0, 40, 50, 20}}, 1},
        LabelCase{"outside its bevel", {{'B', 0, 30, 100, 60}, {'L', 0, 0, 50, 20}, {'C', 10, 40, 50, 20}}, -1},
        LabelCase{"not above it", {{'L', 60, 0, 40, 20}, {'C', 0, 30, 50, 20}}, -1},
        LabelCase{"below it", {{'L', 0, 60, 50, 20}, {'C', 0, 30, 50, 20}}, -1},
        LabelCase{"reaching 4 into it", {{'L', 0, 14, 50, 20}, {'C', 0, 30, 50, 20}}, 0},
        LabelCase{"reaching 5 into it", {{'L', 0, 15, 50, 20}, {'C', 0, 30, 50, 20}}, -1}),
    [](const testing::TestParamInfo<LabelCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, and the
        // names must differ within the suite. "below it" becomes "below_it", so two cases must not
        // differ only in punctuation.
        std::string name = info.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// ----- what a listener hears

class Recorder final : public forms::TControlListener {
public:
    // The listener is one for all controls, not one per control. The destructor sets it to null
    // rather than to an earlier listener, so recorders must not overlap, and none may be left
    // installed once it is destroyed.
    Recorder() { TControl::SetListener(this); }
    ~Recorder() { TControl::SetListener(nullptr); }
    void FocusReceived(TControl&) override { heard.push_back("focus"); }
    void TextReplaced(TControl&, std::size_t position, const std::string& deleted,
                      const std::string& inserted) override {
        heard.push_back("text " + std::to_string(position) + " '" + deleted + "' '" + inserted + "'");
    }
    void CaretMoved(TControl&) override { heard.push_back("caret"); }
    void SelectionChanged(TControl&) override { heard.push_back("selection"); }
    // Hands over what was heard and leaves the list empty, so each check sees only the events
    // since the one before.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }

    std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

TEST(ControlListener, HearsEachChangeOfTheFieldWhoeverMadeIt) {
    forms::TMaskEdit field(nullptr);
    field.SetEditMask("999999999;0; ");
    field.SetText("4000000");
    // Created after the field is set up, so the mask and the first text are not among the events.
    Recorder recorder;
    EXPECT_TRUE(field.ReplaceText(0, 1, "5", forms::TReplace::InPlace));  // a screen reader's edit
    EXPECT_EQ(recorder.Take(), (Heard{"text 0 '4' '5'", "caret"}));
    field.Select(2, 4);
    EXPECT_EQ(recorder.Take(), (Heard{"caret", "selection"}));
    // The mask has fixed positions: deleting the selected 2 to 4 leaves blanks there and shifts
    // nothing, giving "50  000  ". The selection goes too, hence the third event.
    EXPECT_TRUE(field.Edit([](forms::TEditMask& mask) { return mask.Delete(); }));  // the keyboard's
    EXPECT_EQ(recorder.Take(), (Heard{"text 2 '00' '  '", "caret", "selection"}));
    EXPECT_FALSE(field.Edit([](forms::TEditMask& mask) { return mask.Type('x'); }));
    EXPECT_EQ(recorder.Take(), Heard{});  // refused: nothing changed, nothing told
    field.SetText("");  // the program's
    // Only the stretch that differs is reported: seven positions become blank, and the last two,
    // blank already, are left out.
    EXPECT_EQ(recorder.Take(), (Heard{"text 0 '50  000' '       '", "caret"}));
    field.FocusReceived();
    EXPECT_EQ(recorder.Take(), Heard{"focus"});
}

TEST(ReplaceText, AsAPasteOrInPlaceARefusedEditMovesNothing) {
    forms::TMaskEdit field(nullptr);
    field.SetEditMask("999999999;0; ");
    field.SetText("4000000");
    field.Select(4, 2);  // selected backwards: the caret at 2
    struct Case {
        const char* text;
        forms::TReplace how;
        forms::TRefusalKind why;
    };
    // The eight digits do not fit: five digits stay outside the selection, and 5 + 8 is more than
    // nine positions.
    for (const Case& c : {Case{"", forms::TReplace::AsPaste, forms::TRefusalKind::NothingToPaste},
                          Case{"12345678", forms::TReplace::AsPaste, forms::TRefusalKind::NoRoom},
                          Case{"x", forms::TReplace::InPlace, forms::TRefusalKind::NotAFrequency}}) {
        const forms::TEditResult result = field.ReplaceText(2, 4, c.text, c.how);
        EXPECT_EQ(result.kind, forms::TEditResultKind::Refused) << c.text;
        EXPECT_EQ(result.refusal.kind, c.why) << c.text;
        std::size_t from = 0, to = 0;
        EXPECT_TRUE(field.Selection(from, to));
        // Selection gives its ends in ascending order, so only the caret at 2 shows that the
        // backward direction survived the refusal.
        EXPECT_EQ(std::vector<std::size_t>({from, to, field.Caret()}), std::vector<std::size_t>({2, 4, 2})) << c.text;
        EXPECT_EQ(field.Content(), "4000000  ");
    }
    EXPECT_TRUE(field.ReplaceText(2, 4, "", forms::TReplace::InPlace));  // in place, nothing deletes
    EXPECT_EQ(field.Content(), "40  000  ");
    // The two positions blanked just before are filled again, and the digits after them stay where
    // they were.
    EXPECT_TRUE(field.ReplaceText(2, 4, "99", forms::TReplace::AsPaste));
    EXPECT_EQ(field.Content(), "4099000  ");
    EXPECT_EQ(field.Caret(), 4u);  // after what was pasted
}

TEST(Composing, IsNoPartOfEitherTextControlsTextOrSelectionAndGoesWithTheKeyboard) {
    forms::TMaskEdit field(nullptr);
    field.SetEditMask("999999999;0; ");
    field.SetText("4000000");
    // A selection in the field makes its CopiedText "40", so the comparison below is not between
    // two empty strings.
    field.Select(0, 2);
    forms::TMemo memo(nullptr);
    memo.Lines().Add("BRG = 25");
    for (forms::TTextControl* control : std::vector<forms::TTextControl*>{&field, &memo}) {
        const std::string content = control->Content(), copied = control->CopiedText();
        // Each control gets a recorder of its own, made after the setup and gone before the next
        // one installs itself.
        Recorder recorder;
        control->SetComposing("n\u306B", 40);  // a caret past the end stays inside it
        EXPECT_EQ(control->Composing(), "n\u306B");
        // The caret counts bytes: one for n and three for the kana make 4, where 40 is clamped.
        EXPECT_EQ(control->ComposingCaret(), 4u);
        EXPECT_EQ(recorder.Take(), Heard{});  // a screen reader hears of no change
        EXPECT_EQ(control->Content(), content);
        EXPECT_EQ(control->CopiedText(), copied);
        // Losing the focus drops the composed text instead of putting it into the control, as the
        // unchanged content below shows.
        control->FocusLost();
        EXPECT_EQ(control->Composing(), "");
        EXPECT_EQ(control->Content(), content);
    }
}

TEST(ControlListener, HearsAListsSelectionWhenItChanges) {
    forms::TListBox list(nullptr);
    list.Items().Assign({"0", "1"});
    Recorder recorder;
    list.SetItemIndex(1);
    list.SetItemIndex(1);
    list.SelectInView(0);
    // Three calls but two events: selecting item 1 again changes nothing and is not told.
    EXPECT_EQ(recorder.Take(), (Heard{"selection", "selection"}));
}

}  // namespace
