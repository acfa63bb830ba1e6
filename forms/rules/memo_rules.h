// The rules of the memo's text, kept apart from any toolkit so that they hold
// the same before the memo has a widget and after, and can be tested alone.
#pragma once

#include <cstddef>
#include <string_view>

#include "forms/rules/message_text.h"

namespace forms {

/// The most text a memo holds: more than any real use. Once it is on screen,
/// never more than copying can hand to another program in one piece either.
inline constexpr std::size_t kMemoLimit = std::size_t{1} << 20;

/// Whether a text of size bytes stays within limit when adding bytes take the
/// place of replaced ones.
bool MemoFits(std::size_t size, std::size_t replaced, std::size_t adding, std::size_t limit);

/// Whether text can go in whole in place of replaced bytes of a text of size
/// bytes: well-formed UTF-8 (what the memo draws and tells a screen reader is
/// read as such), without a NUL (the toolkit's buffer cannot carry one), and
/// within the limit.
bool MemoTakes(std::string_view text, std::size_t size, std::size_t replaced, std::size_t limit);

/// Why MemoTakes refuses the text (Silent when it takes it): not UTF-8, a NUL,
/// or past the limit, named with the memo's name (name) and the limit.
TRefusal MemoRefusal(std::string_view text, std::size_t size, std::size_t replaced, std::size_t limit,
                     const std::string& name);

}  // namespace forms
