// Internal to the application object: the errors of the X connection and of
// the toolkit, said in the program's words on standard error.
#pragma once

namespace forms {

/// An X error that another client's mistake causes no longer ends the program:
/// each kind is noted once. Once the display is open.
void AbsorbXErrors();
/// The toolkit's errors and fatal errors in the program's words: one that no
/// font opens is said as the shortage of memory it often is, or else as the
/// font configuration's fault.
void TranslateToolkitErrors();

}  // namespace forms
