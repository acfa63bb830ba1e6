// A small form for testing the class library on a real display: every control
// kind, a shuffled tab order, a handler that reports the controls' state into
// the memo and one that throws.
#include <stdexcept>
#include <string>

#include "forms/app/application.h"
#include "forms/controls/controls.h"
#include "forms/controls/form.h"

extern const std::string_view kDemoFormDescription;

class TDemoForm : public forms::TForm {
public:
    using TForm::TForm;
    const char* ClassName() const override { return "TDemoForm"; }
    std::string_view Description() const override { return kDemoFormDescription; }
    forms::TFormBindings Bindings() override {
        return {{Field("Label1", Label1), Field("Bevel1", Bevel1), Field("ListBox1", ListBox1),
                 Field("Fail", Fail), Field("Report", Report), Field("MaskEdit1", MaskEdit1),
                 Field("Memo1", Memo1)},
                {Handler("ReportClick", &TDemoForm::ReportClick), Handler("FailClick", &TDemoForm::FailClick)}};
    }

    void ReportClick(forms::TObject*) {
        const int index = ListBox1->ItemIndex();
        Memo1->Lines().Add("list=" + std::to_string(index) + ":" + (index >= 0 ? ListBox1->Items()[index] : "") +
                           " edit=[" + MaskEdit1->Text() + "]");
    }
    void FailClick(forms::TObject*) { throw std::runtime_error("100% @broken & %s%n"); }

    forms::TLabel* Label1 = nullptr;
    forms::TBevel* Bevel1 = nullptr;
    forms::TListBox* ListBox1 = nullptr;
    forms::TButton* Fail = nullptr;
    forms::TButton* Report = nullptr;
    forms::TMaskEdit* MaskEdit1 = nullptr;
    forms::TMemo* Memo1 = nullptr;
};

int main() {
    TDemoForm* demo = nullptr;
    forms::Application->Initialize();
    forms::Application->Title = "Forms demo";
    forms::Application->CreateForm(demo);
    forms::Application->Run();
    return 0;
}
