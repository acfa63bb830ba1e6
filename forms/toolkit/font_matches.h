// Internal to the toolkit glue: the faces Fontconfig matched for the toolkit's
// font requests, kept across starts so that the first frame need not wait for
// Fontconfig to read its configuration.
#pragma once

namespace forms::toolkit::matches {

/// Reads the matches kept by an earlier start; true when they still hold for
/// the font configuration, the fonts and the environment as they are now (the
/// display's own settings are checked at the first request).
bool LoadKept();
/// Sets what the first request that cannot be answered from the kept matches
/// calls before asking Fontconfig (to finish reading its configuration).
void SetConfigurationReader(void (*read)());
/// After the first frame: the matches answered from what was kept are asked of
/// Fontconfig again, and what it answers now is kept for the next start when
/// anything was not kept yet or has changed.
void Settle();

}  // namespace forms::toolkit::matches
