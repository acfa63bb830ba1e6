// The main window: the crystal field, the baud and BRGH lists, the Calculate
// button and the results area. Its layout lives in main_window.dfm.
#pragma once

#include "forms/controls/controls.h"
#include "forms/controls/form.h"

class TForm1 : public forms::TForm {
public:
    explicit TForm1(forms::TComponent* Owner);
    const char* ClassName() const override { return "TForm1"; }
    std::string_view Description() const override;
    forms::TFormBindings Bindings() override;

    forms::TListBox* ListBox1 = nullptr;
    forms::TLabel* Label1 = nullptr;
    forms::TLabel* Label2 = nullptr;
    forms::TListBox* ListBox2 = nullptr;
    forms::TLabel* Label3 = nullptr;
    forms::TBevel* Bevel1 = nullptr;
    forms::TBevel* Bevel2 = nullptr;
    forms::TBevel* Bevel3 = nullptr;
    forms::TBevel* Bevel4 = nullptr;
    forms::TBevel* Bevel5 = nullptr;
    forms::TBevel* Bevel6 = nullptr;
    forms::TButton* Button1 = nullptr;
    forms::TMaskEdit* MaskEdit1 = nullptr;
    forms::TMemo* Memo1 = nullptr;
    forms::TBevel* Bevel7 = nullptr;
    forms::TBevel* Bevel8 = nullptr;

    void Button1Click(forms::TObject* Sender);
    void FormCreate(forms::TObject* Sender);
};

extern TForm1* Form1;
