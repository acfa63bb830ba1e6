// The toolkit's key events as the key table knows them; see key_event.h.
#include "forms/controls/key_event.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>

namespace forms {

namespace {

TKey KeyOf(int key) {
    switch (key) {
        case FL_BackSpace: return TKey::BackSpace;
        case FL_Tab: return TKey::Tab;
        case FL_Enter:
        case FL_KP_Enter: return TKey::Enter;
        case FL_Escape: return TKey::Escape;
        case FL_Insert: return TKey::Insert;
        case FL_Delete: return TKey::Delete;
        case FL_Home: return TKey::Home;
        case FL_End: return TKey::End;
        case FL_Left: return TKey::Left;
        case FL_Right: return TKey::Right;
        case FL_Up: return TKey::Up;
        case FL_Down: return TKey::Down;
        case FL_Page_Up: return TKey::PageUp;
        case FL_Page_Down: return TKey::PageDown;
        case FL_Menu: return TKey::Menu;
        default: break;
    }
    if (key > FL_F && key <= FL_F + 12) return FunctionKey(key - FL_F);
    // The character keys of Latin-1 are their own code; Caps Lock may make a
    // letter's code upper case.
    if (key >= ' ' && key < 0x7F) return CharacterKey(static_cast<char32_t>(key));
    if (key >= 0xA0 && key <= 0xFF) return CharacterKey(static_cast<char32_t>(key));
    return TKey::Other;
}

}  // namespace

TKeyStroke StrokeOf(int key, int state) {
    TModifiers modifiers = kNoModifier;
    if (state & FL_SHIFT) modifiers |= kShift;
    if (state & FL_CTRL) modifiers |= kCtrl;
    if (state & FL_ALT) modifiers |= kAlt;
    if (state & FL_META) modifiers |= kMeta;
    return {KeyOf(key), modifiers};
}

TKeyStroke EventStroke() { return StrokeOf(Fl::event_key(), Fl::event_state()); }

TKeyMatch EventCommand(TKeyMap map) { return MatchKey(map, EventStroke()); }

EditCommand CommandForKey(int key, int state) { return MatchKey(TKeyMap::Editing, StrokeOf(key, state)).command; }

}  // namespace forms
