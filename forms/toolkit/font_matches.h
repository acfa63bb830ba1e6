// Internal to the toolkit glue: the faces Fontconfig matched for the toolkit's
// font requests, kept across starts so that the first frame need not wait for
// Fontconfig to read its configuration.
#pragma once

namespace forms::toolkit::matches {

/// Reads the matches kept by an earlier start; true when they still hold for
/// the font configuration, the fonts and the environment as they are now (the
/// display's own settings are checked at the first request).
bool LoadKept();
/// The same where an exception cannot go (on a thread): false also when there
/// was no memory to read them in.
bool LoadKeptOrNone() noexcept;
/// Sets what the first request calls before anything else (to finish reading
/// the kept matches, or Fontconfig's configuration, where a thread does).
void SetConfigurationReader(void (*read)());
/// After the first frame: the matches answered from what was kept are asked of
/// Fontconfig again, and what it answers now is kept for the next start when
/// anything was not kept yet or has changed.
void Settle();

}  // namespace forms::toolkit::matches
