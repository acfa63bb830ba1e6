// Internal to the class library: the one check that text from outside (a paste,
// a drop, a screen reader's edit) is well-formed UTF-8 before a control takes it.
#pragma once

#include <string_view>

namespace forms {

/// Whether the bytes are UTF-8 as the standard defines it: no stray or missing
/// continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

}  // namespace forms
