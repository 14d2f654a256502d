// How the screen's glyphs go to a terminal in the current locale.
#pragma once

#include "platform/pc/cp437.h"

// The form for the current locale (LC_CTYPE already set): UTF-8 when the
// codeset is UTF-8, narrowed when it counts box drawing as two columns.
GlyphTable::Form glyph_form_for_locale(bool utf8_locale);
