// Internal to the accessibility module: what kind of character each one of a
// text is, for the pieces (words, sentences) a screen reader reads. By GLib's
// Unicode tables, which the module has and the program does not; a header of
// its own so that it is tested as the module uses it.
#pragma once

#include <glib.h>

#include <cstddef>
#include <vector>

#include "forms/text_spans.h"

namespace forms::access {

/// The kind of the i-th of a text's characters; its neighbours count for a
/// separator between digits.
inline TCharKind KindOf(const std::vector<gunichar>& characters, std::size_t i) {
    const gunichar c = characters[i];
    if (c == '\n') return TCharKind::LineBreak;
    if (g_unichar_isspace(c)) return TCharKind::Space;
    if (g_unichar_isalnum(c) || g_unichar_ismark(c)) return TCharKind::Word;
    // A decimal or thousands separator between digits belongs to the number,
    // whichever the regional settings use.
    const bool separator = c == '.' || c == ',' || c == '\'' || c == 0x066B || c == 0x066C;
    if (separator && i > 0 && i + 1 < characters.size() && g_unichar_isdigit(characters[i - 1]) &&
        g_unichar_isdigit(characters[i + 1])) {
        return TCharKind::Word;
    }
    for (gunichar end : {gunichar{'.'}, gunichar{'!'}, gunichar{'?'}, gunichar{0x2026}, gunichar{0x061F},
                         gunichar{0x06D4}, gunichar{0x3002}, gunichar{0xFF01}, gunichar{0xFF1F}}) {
        if (c == end) return TCharKind::SentenceEnd;
    }
    return TCharKind::Other;
}

}  // namespace forms::access
