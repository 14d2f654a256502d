#include "platform/posix/locale_glyphs.h"

#include <cwchar>

GlyphTable::Form glyph_form_for_locale(bool utf8_locale) {
    if (!utf8_locale)
        return GlyphTable::Form::ascii;
    // A CJK locale counts box drawing as two columns; every row after such a
    // glyph would shift right, so those glyphs go out as stand-ins.
    if (::wcwidth(static_cast<wchar_t>(0x2500)) == 2)
        return GlyphTable::Form::utf8_narrow;
    return GlyphTable::Form::utf8;
}
