// Vantorel's entry: the application object, its title, the main window, the loop.
#include "calc/report.h"
#include "forms/app/application.h"
#include "ui/main_window.h"

// The packaging's icon in each size, embedded at build.
extern const std::vector<forms::TIcon> kProgramIcons;

namespace {

constexpr char kTitle[] = "Vantorel";

// Before any library starts (the toolkit's allocate as they do), so that one
// finding no memory is told as a start that failed for it.
[[gnu::used, gnu::section(".preinit_array")]] void (*const kGuardLibraryStart)(int, char**, char**) =
    [](int, char**, char**) { forms::GuardLibraryStart(kTitle); };

}  // namespace

int main() {
    // The figures use the decimal separator of the user's regional settings.
    forms::Application->OnRegionalSettingsChanged = [](forms::TObject*) {
        calc::SetDecimalSeparator(calc::ReadRegionalDecimalSeparator());
    };
    forms::Application->Initialize();
    forms::Application->Title = kTitle;
    forms::Application->Icons = kProgramIcons;
    forms::Application->CreateForm(Form1);
    forms::Application->Run();
    return 0;
}
