// The toolkit's key events as the key table knows them: the one place that
// reads the toolkit's key codes and modifier state for the table.
#pragma once

#include "forms/rules/key_table.h"

namespace forms {

/// The key and modifiers of a toolkit key code and state.
TKeyStroke StrokeOf(int key, int state);
/// The key of the event being handled.
TKeyStroke EventStroke();
/// What the event being handled gives in a control.
TKeyMatch EventCommand(TKeyMap map);

/// The edit command for a toolkit key code and state; Nothing for a key that
/// gives none. Letters count in either case.
EditCommand CommandForKey(int key, int state);

}  // namespace forms
