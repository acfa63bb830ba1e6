// The main window's handlers; see main_window.h.
#include "ui/main_window.h"

#include "calc/report.h"

extern const std::string_view kMainWindowDescription;

TForm1* Form1 = nullptr;

TForm1::TForm1(forms::TComponent* Owner) : TForm(Owner) {}

std::string_view TForm1::Description() const { return kMainWindowDescription; }

forms::TFormBindings TForm1::Bindings() {
    return {
        {Field("ListBox1", ListBox1), Field("Label1", Label1), Field("Label2", Label2),
         Field("ListBox2", ListBox2), Field("Label3", Label3), Field("Bevel1", Bevel1),
         Field("Bevel2", Bevel2), Field("Bevel3", Bevel3), Field("Bevel4", Bevel4),
         Field("Bevel5", Bevel5), Field("Bevel6", Bevel6), Field("Button1", Button1),
         Field("MaskEdit1", MaskEdit1), Field("Memo1", Memo1), Field("Bevel7", Bevel7),
         Field("Bevel8", Bevel8)},
        {Handler("Button1Click", &TForm1::Button1Click), Handler("FormCreate", &TForm1::FormCreate)},
    };
}

void TForm1::FormCreate(forms::TObject*) {
    ListBox1->SetItemIndex(0);
    ListBox2->SetItemIndex(0);
    // Each line Calculate writes stays whole on one row of the results area.
    Memo1->WidestLines = calc::WidestReportLines();
}

void TForm1::Button1Click(forms::TObject*) {
    Memo1->Lines().Clear();
    // Crystal, BRGH, baud: the order the calculation takes them in.
    const calc::TReportLines lines =
        calc::RunCalculation(MaskEdit1->Text(), ListBox2->Items()[ListBox2->ItemIndex()],
                             ListBox1->Items()[ListBox1->ItemIndex()]);
    for (const std::string& line : lines) {
        Memo1->Lines().Add(line);
    }
}
