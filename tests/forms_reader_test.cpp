// Form descriptions: the reader's tree, and the loader's binding of classes,
// properties, fields and handlers, with every fault naming its line and path.
#include <gtest/gtest.h>

#include "forms/controls/form_loader.h"
#include "forms/rules/form_reader.h"
#include "loader_form.h"

namespace {

using forms::test::kGoodForm;
using forms::test::TLoaderForm;
using forms::ReadFormDescription;
using forms::TFormError;
using forms::TFormValue;
using Kind = TFormValue::Kind;

TEST(FormReader, ReadsObjectsPropertiesAndEveryValueKind) {
    const forms::TFormObject root = ReadFormDescription(
        "object Form1: TForm1\n"
        "  Left = -240\n"
        "  Caption = 'It''s '#64' here' +\n"
        "    ' & more'#8364\n"
        "  Font.Style = [fsBold, fsItalic]\n"
        "  Empty = []\n"
        "  BorderStyle = bsDialog\n"
        "  // a comment\n"
        "  object ListBox1: TListBox\n"
        "    Items.Strings = (\n"
        "      '600'\n"
        "      '1200')\n"
        "  end\n"
        "end\n");
    EXPECT_EQ(root.name, "Form1");
    EXPECT_EQ(root.className, "TForm1");
    // Stops the test here if the count is wrong, since the lines below index into the list. The
    // five are Left, Caption, Font.Style, Empty and BorderStyle; Items.Strings belongs to the
    // child.
    ASSERT_EQ(root.properties.size(), 5u);
    EXPECT_EQ(root.properties[0].name, "Left");
    EXPECT_EQ(root.properties[0].value.integer, -240);
    EXPECT_EQ(root.properties[1].value.kind, Kind::String);
    // The doubled quote stands for one quote, #64 is '@', and '+' joins the string on the next
    // line. #8364 is U+20AC, the euro sign, which arrives as the three UTF-8 bytes E2 82 AC.
    EXPECT_EQ(root.properties[1].value.text, "It's @ here & more\xE2\x82\xAC");
    EXPECT_EQ(root.properties[1].line, 3);
    // A dotted name stays one property name in the tree; nothing is nested for the part before the
    // dot.
    EXPECT_EQ(root.properties[2].name, "Font.Style");
    EXPECT_EQ(root.properties[2].value.items, (std::vector<std::string>{"fsBold", "fsItalic"}));
    // An empty set keeps its kind, so it can be told from a value that is missing, which is a
    // fault.
    EXPECT_EQ(root.properties[3].value.kind, Kind::Set);
    EXPECT_TRUE(root.properties[3].value.items.empty());
    EXPECT_EQ(root.properties[4].value.kind, Kind::Identifier);
    EXPECT_EQ(root.properties[4].value.text, "bsDialog");
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].line, 9);
    EXPECT_EQ(root.children[0].properties[0].value.kind, Kind::StringList);
    // List items are separated by white space alone, while the members of a set need commas; the
    // fault table below holds both to that.
    EXPECT_EQ(root.children[0].properties[0].value.items, (std::vector<std::string>{"600", "1200"}));
}

// The line appears twice in a case because the error gives it twice: as a number from Line() and
// inside the message.
struct ReaderFault {
    const char* text;
    int line;
    const char* message;
};

class FormReaderFaults : public testing::TestWithParam<ReaderFault> {};

TEST_P(FormReaderFaults, NameLineAndPath) {
    try {
        ReadFormDescription(GetParam().text);
        // FAIL returns from the test body instead of throwing, so the handler below does not see
        // it. An exception of another type is not caught here and fails the test as well.
        FAIL() << "accepted";
    } catch (const TFormError& error) {
        EXPECT_EQ(error.Line(), GetParam().line);
        // Both sides are C strings: EXPECT_STREQ compares their characters, where EXPECT_EQ would
        // compare the pointers.
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormReaderFaults,
    testing::Values(
        ReaderFault{"", 1, "form description, line 1, expected 'object', found the end of the description"},
        ReaderFault{"object Form1 TForm1\nend", 1,
                    "form description, line 1, Form1: expected ':' after the component name, found 'TForm1'"},
        ReaderFault{"object Form1: TForm1\n  Left 5\nend", 2,
                    "form description, line 2, Form1.Left: expected '=' after the property name, found '5'"},
        ReaderFault{"object Form1: TForm1\n  object A: TLabel\n    Caption = 'x\n  end\nend", 3,
                    "form description, line 3, Form1.A.Caption: unterminated string"},
        ReaderFault{"object Form1: TForm1\n  Left = 1.5\nend", 2,
                    "form description, line 2, Form1.Left: only whole numbers are supported, found '1.'"},
        ReaderFault{"object Form1: TForm1\n  Left = 99999999999\nend", 2,
                    "form description, line 2, Form1.Left: number 99999999999 is out of range"},
        ReaderFault{"object Form1: TForm1\n  Caption = #0\nend", 2,
                    "form description, line 2, Form1.Caption: character code #0 is not allowed"},
        ReaderFault{"object Form1: TForm1\n  S = [a b]\nend", 2,
                    "form description, line 2, Form1.S: expected ',' or ']' in the set, found 'b'"},
        ReaderFault{"object Form1: TForm1\n  L = ('a' 5)\nend", 2,
                    "form description, line 2, Form1.L: expected a string or ')' in the list, found '5'"},
        ReaderFault{"object Form1: TForm1\n  object B: TButton\n  Left = 1\n", 4,
                    "form description, line 4, Form1.B: missing 'end' for the object begun on line 2"},
        ReaderFault{"object Form1: TForm1\nend\nend", 3,
                    "form description, line 3, unexpected text after the final 'end'"},
        ReaderFault{"object Form1: TForm1\n  Left = \nend", 3,
                    "form description, line 3, Form1.Left: expected a value, found 'end'"},
        ReaderFault{"object Form1: TForm1\n  = 4\nend", 2,
                    "form description, line 2, Form1: expected a property name, found '='"}));

TEST(FormReader, BoundsTheNestingOfObjects) {
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "object A" + std::to_string(i) + ": TA\n";
        for (int i = 0; i < depth; ++i) text += "end\n";
        return text;
    };
    // The root counts as the first level, so 64 objects in all are the deepest form accepted.
    EXPECT_EQ(ReadFormDescription(nested(64)).children.size(), 1u);
    // One level too many is tested beside depths at which a reader that calls itself for each
    // object without a bound could run out of stack.
    for (int depth : {65, 3000, 100000}) {
        try {
            ReadFormDescription(nested(depth));
            FAIL() << depth << " levels accepted";
        } catch (const TFormError& error) {
            // The line is the same for all three depths: reading ends at the first object beyond
            // the limit, the 65th, however many follow.
            EXPECT_EQ(error.Line(), 65);
            EXPECT_NE(std::string(error.what()).find("nested more than 64 deep"), std::string::npos) << error.what();
        }
    }
}

TEST(FormLoader, BuildsTheFormFromTheDescription) {
    TLoaderForm form(nullptr);
    // The form exists before it is loaded: the loader sets its properties and fills its component
    // fields, which are read directly below.
    forms::LoadForm(form, kGoodForm);
    EXPECT_EQ(form.Name, "Form1");
    EXPECT_EQ(form.Caption, "Test & @form");
    EXPECT_EQ(form.Left, 240);
    EXPECT_EQ(form.ClientWidth, 577);
    EXPECT_EQ(form.BorderStyle, forms::TBorderStyle::bsDialog);
    // Shows only that a handler was bound to the event, not that it ran.
    EXPECT_TRUE(form.OnCreate);
    // A field left unset would be dereferenced on the next lines, so the test ends here in that
    // case.
    ASSERT_NE(form.Bevel1, nullptr);
    EXPECT_EQ(form.Bevel1->Style, forms::TBevelStyle::bsRaised);
    EXPECT_EQ(form.Bevel1->Width, 100);
    // A control without a font of its own follows the form's.
    EXPECT_EQ(form.Bevel1->Font.Height, -11);
    // Label1 describes a font of its own, so its height differs from the -11 the bevel takes from
    // the form.
    EXPECT_EQ(form.Label1->Font.Height, -16);
    // The description has no Bold property: the flag comes from fsBold in the set given for
    // Font.Style.
    EXPECT_TRUE(form.Label1->Font.Bold);
    EXPECT_EQ(form.Label1->Font.Color, forms::TColor::clBlue);
    // ItemIndex and Text depend on the items and the mask, wherever they stand.
    EXPECT_EQ(form.ListBox1->Items().Count(), 3);
    // Indexes start at 0, so this is the second of the three items.
    EXPECT_EQ(form.ListBox1->ItemIndex(), 1);
    EXPECT_EQ(form.MaskEdit1->Text(), "4000000");
    // Content always has the mask's nine positions, here seven digits and two blanks, while Text
    // leaves the blanks at the end out.
    EXPECT_EQ(form.MaskEdit1->Mask().Content(), "4000000  ");
    EXPECT_EQ(form.Memo1->ScrollBars, forms::TScrollStyle::ssVertical);
    // The handler was bound by its name in the description; the click shows that the binding leads
    // to this form and that the sender is the button clicked.
    form.Button1->Click();
    EXPECT_EQ(form.lastSender, form.Button1);
    std::vector<std::string> order;
    for (auto* control : form.TabOrderList()) order.push_back(control->Name);
    // The bevel and the label are not in the list. Memo1, with TabOrder 3, comes fourth, as the
    // order counts from 0.
    EXPECT_EQ(order, (std::vector<std::string>{"Button1", "ListBox1", "MaskEdit1", "Memo1"}));
}

// Each case spoils the good form in one place, so the fault reported can only come from that
// change. Line numbers refer to the changed text and must be adjusted when lines are added to or
// removed from the good form.
struct LoaderFault {
    const char* from;  // a line of the good form
    const char* to;    // what it becomes
    int line;
    const char* message;
};

class FormLoaderFaults : public testing::TestWithParam<LoaderFault> {};

TEST_P(FormLoaderFaults, NameLineAndPath) {
    std::string text = kGoodForm;
    // Finds the first occurrence only. A text that stands in several components changes the
    // earliest one, so a case meant for a later component needs a longer text to search for.
    const std::size_t at = text.find(GetParam().from);
    // If the good form no longer holds the text, the case fails with that text named, before npos
    // can reach replace.
    ASSERT_NE(at, std::string::npos) << GetParam().from;
    text.replace(at, std::string(GetParam().from).size(), GetParam().to);
    // Each case loads into a new form, so nothing built before a fault carries over into the next
    // case.
    TLoaderForm form(nullptr);
    try {
        forms::LoadForm(form, text);
        FAIL() << "accepted";
    } catch (const TFormError& error) {
        EXPECT_EQ(error.Line(), GetParam().line);
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormLoaderFaults,
    testing::Values(
        LoaderFault{"Form1: TLoaderForm", "Form1: TOtherForm", 1,
                    "form description, line 1, Form1: describes a TOtherForm, not a TLoaderForm"},
        LoaderFault{"Bevel1: TBevel", "Bevel1: TPanel", 11,
                    "form description, line 11, Form1.Bevel1: unknown class TPanel"},
        LoaderFault{"    Style = bsRaised", "    Stlye = bsRaised", 16,
                    "form description, line 16, Form1.Bevel1.Stlye: unknown property of TBevel"},
        LoaderFault{"    Style = bsRaised", "    Style = bsUp", 16,
                    "form description, line 16, Form1.Bevel1.Style: unknown value 'bsUp' (one of bsLowered, "
                    "bsRaised)"},
        LoaderFault{"    Left = 8", "    Left = 'eight'", 12,
                    "form description, line 12, Form1.Bevel1.Left: expected a number, found a string"},
        LoaderFault{"    EditMask = '999999999;0; '", "    EditMask = '(999)999;0; '", 37,
                    "form description, line 37, Form1.MaskEdit1.EditMask: unsupported edit mask character '(' "
                    "(digit positions '9' and '0' only)"},
        LoaderFault{"    Text = '4000000'", "    Text = '40x0000'", 35,
                    "form description, line 35, Form1.MaskEdit1.Text: text '40x0000' does not fit the mask: "
                    "digits only"},
        LoaderFault{"    MaxLength = 9", "    MaxLength = 8", 36,
                    "form description, line 36, Form1.MaskEdit1.MaxLength: MaxLength 8 does not match the mask's 9 "
                    "positions"},
        LoaderFault{"    ItemIndex = 1", "    ItemIndex = 3", 25,
                    "form description, line 25, Form1.ListBox1.ItemIndex: list index 3 out of bounds (3 items)"},
        LoaderFault{"OnClick = Button1Click", "OnClick = Button2Click", 32,
                    "form description, line 32, Form1.Button1.OnClick: the form has no handler named "
                    "'Button2Click'"},
        LoaderFault{"object Memo1: TMemo", "object Memo2: TMemo", 40,
                    "form description, line 40, Form1.Memo2: the form has no field named Memo2"},
        LoaderFault{"object Memo1: TMemo\n    ScrollBars = ssVertical\n    TabOrder = 3\n  end\n", "", 1,
                    "form description, line 1, Form1.Memo1: the field has no component in the description"},
        LoaderFault{"object Memo1: TMemo", "object Memo1: TLabel", 40,
                    "form description, line 40, Form1.Memo1: the field Memo1 is a TMemo, not a TLabel"},
        LoaderFault{"object Label1: TLabel", "object Bevel1: TLabel", 18,
                    "form description, line 18, Form1.Bevel1: a component named Bevel1 exists already"},
        LoaderFault{"    Top = 8\n", "    Top = 8\n    object X: TLabel\n    end\n", 14,
                    "form description, line 14, Form1.Bevel1.X: a TBevel cannot hold other components"},
        LoaderFault{"    Width = 100", "    Width = -100", 14,
                    "form description, line 14, Form1.Bevel1.Width: expected a number of 0 or more, found -100"},
        LoaderFault{"    Height = 50", "    Left = 9", 15,
                    "form description, line 15, Form1.Bevel1.Left: property set twice"},
        LoaderFault{"    Font.Style = [fsBold]", "    Font.Style = [fsBlinking]", 22,
                    "form description, line 22, Form1.Label1.Font.Style: unsupported font style 'fsBlinking'"},
        LoaderFault{"  Color = clBtnFace", "  Color = clMauve", 8,
                    "form description, line 8, Form1.Color: unknown value 'clMauve' (one of clAqua, clBlack, "
                    "clBlue, clBtnFace, clBtnHighlight, clBtnShadow, clBtnText, clFuchsia, clGray, clGrayText, "
                    "clGreen, clHighlight, clHighlightText, clInfoBk, clInfoText, clLime, clMaroon, clNavy, clOlive, "
                    "clPurple, clRed, clSilver, clTeal, clWhite, clWindow, clWindowText, clYellow)"}));

}  // namespace
