// Internal to the class library: the edit commands of the text controls (the
// masked edit field and the memo), written once against what both offer: a
// paste, the primary selection pasted at the pointer, a drop, cut, copy,
// delete, select all, undo, the word and line deletes, the edit menu, the
// primary selection offer, and the one way a refused edit is met. A new edit
// command goes here, with what it does to each control's model.
#pragma once

#include <cstddef>

#include "forms/controls/edit_menu.h"
#include "forms/rules/edit_result.h"

namespace forms {

class TTextControl;

/// What a text control's widget offers the commands besides the control's own
/// ReplaceText, through which every paste and drop goes: each edit goes to the
/// control's model, which judges it; the widget shows the outcome.
class TTextEditing {
public:
    virtual ~TTextEditing() = default;
    virtual TTextControl& EditedControl() = 0;
    /// Whether the model has a step to take back.
    virtual bool CanUndo() const = 0;
    /// Undo, Delete (the selection), SelectAll and the word and line deletes.
    virtual TEditResult EditBy(EditCommand command) = 0;
    /// Where the menu opens from the keyboard, in the window: below the caret.
    virtual void MenuPlace(int& x, int& y) const = 0;
    /// The highlight goes and the caret stays: another program took the
    /// primary selection.
    virtual void Unselect() = 0;
};

/// The one reaction to an edit that was not taken: the error beep, with the
/// note that says why where the rules said (refusal_note.h); an edit that
/// memory could not hold is an error the user is told of (doing: "paste",
/// "type").
void ReactTo(const TTextControl& control, const TEditResult& result, const char* doing = "paste");

/// Runs a command, from a key or the menu.
void RunEditCommand(TTextEditing& editor, EditCommand command);
/// Opens the edit menu at a window position and runs what is chosen.
void ShowEditMenu(TTextEditing& editor, int x, int y);
/// A paste from the clipboard or the primary selection, in place of the
/// selection: whole or not at all; a transfer that failed changes nothing,
/// refused as a paste of nothing is.
void PasteFrom(TTextEditing& editor, bool clipboard);
/// The middle button: the primary selection where the pointer is, not over
/// what is selected (the X habit).
void PastePrimaryAt(TTextEditing& editor, std::size_t position);
/// A drop is a paste where it lands, beside the selection.
void DropAt(TTextEditing& editor, std::size_t position);

/// X habit: what is selected is the primary selection, however it was
/// selected; a selection with nothing to copy offers nothing. Another program
/// taking the primary selection takes the highlight away.
void OfferPrimary(TTextEditing& editor);
/// The editor goes: it is not told of a loss any more.
void ForgetPrimary(TTextEditing& editor);

}  // namespace forms
