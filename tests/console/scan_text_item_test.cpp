#include <gtest/gtest.h>

#include <string>

#include "console/scan_text_item.h"
#include "tests/support/printers.h"

namespace {

struct TextCase {
    std::string_view line;
    std::size_t position;
    std::string_view text;
    std::size_t end;
    char terminator;
};
// clang-format off
constexpr TextCase text_cases[] = {
    {"abc",             0, "abc",           3,  0  },  // the whole line
    {"  abc  ",         0, "abc",           7,  0  },  // blanks cut on both sides
    {"\t\nabc",         0, "abc",           5,  0  },  // tabs and line feeds skipped before
    {"ab\tc \t",        0, "ab\tc \t",      6,  0  },  // only blanks are cut at the end
    {"",                0, "",              0,  0  },  // an empty line: an empty text
    {"   ",             0, "",              3,  0  },
    {"a,b",             0, "a",             1,  ','},  // a comma ends the item
    {"a,b",             2, "b",             3,  0  },
    {"x , y",           0, "x",             2,  ','},
    {"\" a, b \"",      0, " a, b ",        8,  0  },  // quoted: blanks and commas kept
    {"\"a\" , b",       0, "a",             4,  ','},  // blanks after the quote skipped
    {"\"a\"x",          0, "a",             3,  'x'},  // anything else after a quote
    {"\"",              0, "",              1,  0  },  // a lone quote: the empty text
    {"\"abc",           0, "abc",           4,  0  },  // an unclosed quote runs to the end
    {"ab\"c",           0, "ab\"c",         4,  0  },  // a quote inside is a character
    {"AbC dEf",         0, "AbC dEf",       7,  0  },  // case and inner blanks as typed
    {std::string_view("ab\0cd", 5), 0, "ab", 2, 0  },  // a zero byte ends the line
};
// clang-format on

TEST(ScanTextItem, ScansEachCase) {
    for (const TextCase& c : text_cases) {
        SCOPED_TRACE(std::string(c.line));
        const TextScan scan = scan_text_item(c.line, c.position);
        EXPECT_EQ(scan.text, c.text);
        EXPECT_EQ(scan.end, c.end);
        EXPECT_EQ(scan.terminator, static_cast<std::uint8_t>(c.terminator));
    }
}

}  // namespace
