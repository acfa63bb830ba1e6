// The text controls' edit commands; see text_commands.h.
#include "forms/controls/text_commands.h"

#include <optional>
#include <stdexcept>

#include "forms/controls/refusal_note.h"
#include "forms/controls/text_control.h"
#include "forms/toolkit/toolkit.h"
#include "forms/x11/primary_selection.h"
#include "forms/x11/x_selection.h"

namespace forms {

namespace {

// What was last offered as the primary selection, and by whom, while it still
// is: the same selection offered again is not taken from the server again.
const TTextEditing* offeredBy = nullptr;
std::string offered;

// A transfer that failed changes nothing, refused as a paste of nothing is.
void PasteInto(TTextControl& control, std::size_t from, std::size_t to, const std::optional<std::string>& text) {
    ReactTo(control, text ? control.ReplaceText(from, to, *text, TReplace::AsPaste)
                          : TEditResult::Refused({TRefusalKind::NothingToPaste}));
}

}  // namespace

void ReactTo(const TTextControl& control, const TEditResult& result, const char* doing) {
    switch (result.kind) {
        case TEditResultKind::Taken: return;
        case TEditResultKind::Refused: RefuseInput(control, RefusalText(result.refusal)); return;
        case TEditResultKind::NoMemory:
            throw std::runtime_error(std::string("There is not enough memory to ") + doing + " " +
                                     std::to_string(result.bytes) + " bytes of text here. Nothing was changed");
    }
}

void RunEditCommand(TTextEditing& editor, EditCommand command) {
    const TTextControl& control = editor.EditedControl();
    switch (command) {
        case EditCommand::Nothing: return;
        case EditCommand::Paste: PasteFrom(editor, true); return;
        case EditCommand::Copy: CopyToClipboard(control); return;  // nothing to copy: nothing happens, as elsewhere
        case EditCommand::Menu: {
            int x = 0, y = 0;
            editor.MenuPlace(x, y);
            ShowEditMenu(editor, x, y);
            return;
        }
        case EditCommand::Cut:
        case EditCommand::Delete:
            // A selection with nothing to copy (a field's blanks alone) has
            // nothing to cut or delete.
            if (control.CopiedText().empty()) break;
            if (command == EditCommand::Cut) CopyToClipboard(control);
            ReactTo(control, editor.EditBy(EditCommand::Delete));
            break;
        default: ReactTo(control, editor.EditBy(command)); break;
    }
    OfferPrimary(editor);
}

void ShowEditMenu(TTextEditing& editor, int x, int y) {
    RunEditCommand(editor, PopUpEditMenu(MenuStateOf(editor.EditedControl(), editor.CanUndo()), x, y));
}

void PasteFrom(TTextEditing& editor, bool clipboard) {
#ifdef VANTOREL_TIMING_LOG
    const auto started = std::chrono::steady_clock::now();
#endif
    TTextControl& control = editor.EditedControl();
    std::size_t from = 0, to = 0;
    if (!control.Selection(from, to)) from = to = control.Caret();
    PasteInto(control, from, to, native::ReceiveSelection(clipboard));
#ifdef VANTOREL_TIMING_LOG
    toolkit::LogToScreen("paste", started);
#endif
}

void PastePrimaryAt(TTextEditing& editor, std::size_t position) {
    PasteInto(editor.EditedControl(), position, position, native::ReceiveSelection(false));
}

void DropAt(TTextEditing& editor, std::size_t position) {
    PasteInto(editor.EditedControl(), position, position, native::ReceiveDrop());
}

void OfferPrimary(TTextEditing& editor) {
    const std::string copied = editor.EditedControl().CopiedText();
    if (copied.empty() || (offeredBy == &editor && offered == copied)) return;
    native::OfferPrimary(copied, &editor, [&editor] {
        offeredBy = nullptr;
        editor.Unselect();
    });
    offeredBy = &editor;
    offered = copied;
}

void ForgetPrimary(TTextEditing& editor) {
    native::ForgetPrimaryOwner(&editor);
    if (offeredBy == &editor) offeredBy = nullptr;
}

}  // namespace forms
