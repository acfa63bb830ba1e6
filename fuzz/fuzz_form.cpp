// Fuzzes the form-description reader and loader: any text gives a form or one
// TFormError, never another exception, a crash, a hang or a leak.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "forms/controls/form_loader.h"
#include "forms/rules/form_reader.h"
#include "tests/loader_form.h"

namespace {

// The unit tests' form, under the main window's class name, which the corpus's
// descriptions name.
class TFuzzForm : public forms::test::TLoaderForm {
public:
    using TLoaderForm::TLoaderForm;
    const char* ClassName() const override { return "TForm1"; }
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
