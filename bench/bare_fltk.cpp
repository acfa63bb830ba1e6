// The start-up baseline: a plain FLTK program with the same kinds and number of
// widgets as Vantorel's window and the same faces, built in code, with no form
// description and no class library. Options for the other measures:
//   --no-locale  opens the display as Vantorel does, without the toolkit's
//                setlocale(LC_CTYPE, "") and input-method modifiers;
//   --long-line  the text editor starts with one line of a million characters,
//                wrapped at the width of Vantorel's results area.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/x.H>

#include <cstring>
#include <initializer_list>
#include <string>

int main(int argc, char** argv) {
    bool noLocale = false, longLine = false;
    for (int i = 1; i < argc; ++i) {
        noLocale = noLocale || std::strcmp(argv[i], "--no-locale") == 0;
        longLine = longLine || std::strcmp(argv[i], "--long-line") == 0;
    }
    if (noLocale) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return 1;
        fl_open_display(display);
    }
    Fl::set_font(FL_FREE_FONT, " Liberation Sans");
    Fl::set_font(FL_FREE_FONT + 1, "BLiberation Sans");
    const Fl_Font plain = FL_FREE_FONT, bold = FL_FREE_FONT + 1;

    auto* window = new Fl_Double_Window(240, 154, 577, 177, "Bare FLTK");
    const int bevels[11][4] = {{16, 16, 121, 73}, {8, 8, 329, 89},    {144, 16, 105, 73}, {256, 16, 73, 73},
                               {8, 112, 329, 57}, {16, 120, 313, 41}, {344, 8, 225, 161}, {352, 16, 209, 145},
                               {0, 0, 1, 1},      {1, 1, 1, 1},       {2, 2, 1, 1}};
    for (const auto& b : bevels) new Fl_Box(FL_THIN_DOWN_FRAME, b[0], b[1], b[2], b[3], nullptr);
    const char* captions[3] = {"Baud Rate", "Crystal (Hz)", "BRGH"};
    const int labelX[3] = {152, 24, 264};
    for (int i = 0; i < 3; ++i) {
        auto* label = new Fl_Box(labelX[i], 24, 90, 20, captions[i]);
        label->labelfont(bold);
        label->labelsize(16);
        label->labelcolor(FL_BLUE);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
    auto* bauds = new Fl_Hold_Browser(152, 48, 89, 33);
    for (const char* item : {"600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600",
                             "115200"}) {
        bauds->add(item);
    }
    auto* brgh = new Fl_Hold_Browser(264, 48, 57, 33);
    brgh->add("0");
    brgh->add("1");
    for (Fl_Hold_Browser* list : {bauds, brgh}) {
        list->textfont(plain);
        list->textsize(19);
        list->textcolor(FL_RED);
        list->value(1);
    }
    auto* button = new Fl_Button(24, 128, 297, 25, "Calculate");
    button->labelfont(plain);
    button->labelsize(19);
    button->labelcolor(FL_RED);
    auto* field = new Fl_Input(24, 48, 97, 32);
    field->textfont(plain);
    field->textsize(19);
    field->value("4000000  ");
    auto* memo = new Fl_Text_Editor(360, 24, 193, 129);
    memo->buffer(new Fl_Text_Buffer);
    memo->textfont(plain);
    memo->textsize(13);
    if (longLine) {
        memo->wrap_mode(Fl_Text_Display::WRAP_AT_PIXEL, 193 - 4 - 16 - 6);  // beside the bar, inside the margins
        memo->buffer()->text(std::string(1000000, 'x').c_str());
    }
    window->end();
    window->size_range(577, 177, 577, 177);
    window->show();
    return Fl::run();
}
