// Fuzzes the form-description reader and loader: any text gives a form or one
// TFormError, never another exception, a crash, a hang or a leak.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "forms/form_loader.h"
#include "forms/form_reader.h"

namespace {

class TFuzzForm : public forms::TForm {
public:
    using TForm::TForm;
    const char* ClassName() const override { return "TForm1"; }
    std::string_view Description() const override { return {}; }
    forms::TFormBindings Bindings() override {
        return {{Field("Bevel1", Bevel1), Field("Label1", Label1), Field("ListBox1", ListBox1),
                 Field("Button1", Button1), Field("MaskEdit1", MaskEdit1), Field("Memo1", Memo1)},
                {Handler("Button1Click", &TFuzzForm::Handle), Handler("FormCreate", &TFuzzForm::Handle)}};
    }
    void Handle(forms::TObject*) {}

    forms::TBevel* Bevel1 = nullptr;
    forms::TLabel* Label1 = nullptr;
    forms::TListBox* ListBox1 = nullptr;
    forms::TButton* Button1 = nullptr;
    forms::TMaskEdit* MaskEdit1 = nullptr;
    forms::TMemo* Memo1 = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        TFuzzForm form(nullptr);
        forms::LoadForm(form, text);
        // A form that loads is whole: every field is bound.
        if (!form.Bevel1 || !form.Label1 || !form.ListBox1 || !form.Button1 || !form.MaskEdit1 || !form.Memo1) {
            std::abort();
        }
    } catch (const forms::TFormError& error) {
        if (error.Line() < 1) std::abort();
    }
    return 0;
}
