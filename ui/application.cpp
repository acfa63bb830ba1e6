// Vantorel's entry: the application object, its title, the main window, the loop.
#include "forms/application.h"
#include "ui/main_window.h"

// The packaging's icon in each size, embedded at build.
extern const std::vector<forms::TIcon> kProgramIcons;

int main() {
    forms::Application->Initialize();
    forms::Application->Title = "Vantorel";
    forms::Application->Icons = kProgramIcons;
    forms::Application->CreateForm(Form1);
    forms::Application->Run();
    return 0;
}
