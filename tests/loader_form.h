// The unit tests' small form: one control of each class, and a description of it
// whose line numbers the loader's faults are checked against.
#pragma once

#include <string>

#include "forms/controls/controls.h"
#include "forms/controls/form.h"

namespace forms::test {

// A small form with one control of each class, for the loader.
class TLoaderForm : public forms::TForm {
public:
    using TForm::TForm;
    // The same name stands after the colon on the first line of kGoodForm, so the two must change
    // together.
    const char* ClassName() const override { return "TLoaderForm"; }
    std::string_view Description() const override { return ""; }
    // Ties the names used in the form's text to this class's members. Each of the six objects in
    // kGoodForm has its field here under the same name, and both handlers the text names, in
    // OnCreate and OnClick, are listed. A control or handler added to the text needs its entry
    // here too.
    forms::TFormBindings Bindings() override {
        return {{Field("Bevel1", Bevel1), Field("Label1", Label1), Field("ListBox1", ListBox1),
                 Field("Button1", Button1), Field("MaskEdit1", MaskEdit1), Field("Memo1", Memo1)},
                {Handler("Button1Click", &TLoaderForm::Button1Click),
                 Handler("FormCreate", &TLoaderForm::FormCreate)}};
    }
    // Keeps the sender so that a test can tell the handler ran and for which object; a later click
    // overwrites it.
    void Button1Click(forms::TObject* sender) { lastSender = sender; }
    // Does nothing, but must exist so that the text's OnCreate = FormCreate has a handler to name.
    void FormCreate(forms::TObject*) {}

    // The controls' pointers are null until the form is loaded through Bindings.
    forms::TBevel* Bevel1 = nullptr;
    forms::TLabel* Label1 = nullptr;
    forms::TListBox* ListBox1 = nullptr;
    forms::TButton* Button1 = nullptr;
    forms::TMaskEdit* MaskEdit1 = nullptr;
    forms::TMemo* Memo1 = nullptr;
    // Not a control, so it is left out of Bindings; it stays null until Button1Click is called
    // with an object.
    forms::TObject* lastSender = nullptr;
};

inline const std::string kGoodForm =
    "object Form1: TLoaderForm\n"                 // 1
    "  Left = 240\n"                              // 2
    "  Top = 154\n"                               // 3
    "  BorderStyle = bsDialog\n"                  // 4
    "  Caption = 'Test & @form'\n"                // 5
    "  ClientHeight = 177\n"                      // 6
    "  ClientWidth = 577\n"                       // 7
    "  Color = clBtnFace\n"                       // 8
    "  Font.Height = -11\n"                       // 9
    "  OnCreate = FormCreate\n"                   // 10
    "  object Bevel1: TBevel\n"                   // 11
    "    Left = 8\n"                              // 12
    "    Top = 8\n"                               // 13
    "    Width = 100\n"                           // 14
    "    Height = 50\n"                           // 15
    "    Style = bsRaised\n"                      // 16
    "  end\n"                                     // 17
    "  object Label1: TLabel\n"                   // 18
    "    Caption = 'Baud Rate'\n"                 // 19
    "    Font.Color = clBlue\n"                   // 20
    "    Font.Height = -16\n"                     // 21
    "    Font.Style = [fsBold]\n"                 // 22
    "  end\n"                                     // 23
    "  object ListBox1: TListBox\n"               // 24
    "    ItemIndex = 1\n"                         // 25
    "    Items.Strings = ('600' '1200' '2400')\n" // 26
    "    TabOrder = 1\n"                          // 27
    "  end\n"                                     // 28
    "  object Button1: TButton\n"                 // 29
    "    Caption = 'Calculate'\n"                 // 30
    "    TabOrder = 0\n"                          // 31
    "    OnClick = Button1Click\n"                // 32
    "  end\n"                                     // 33
    "  object MaskEdit1: TMaskEdit\n"             // 34
    "    Text = '4000000'\n"                      // 35
    "    MaxLength = 9\n"                         // 36
    "    EditMask = '999999999;0; '\n"            // 37
    "    TabOrder = 2\n"                          // 38
    "  end\n"                                     // 39
    "  object Memo1: TMemo\n"                     // 40
    "    ScrollBars = ssVertical\n"               // 41
    "    TabOrder = 3\n"                          // 42
    "  end\n"                                     // 43
    "end\n";

}  // namespace forms::test
