// Vantorel's entry: the application object, its title, the main window, the loop.
#include "forms/application.h"
#include "ui/main_window.h"

int main() {
    forms::Application->Initialize();
    forms::Application->Title = "Vantorel";
    forms::Application->CreateForm(Form1);
    forms::Application->Run();
    return 0;
}
