// Placeholders until the console lands; each file that implements a piece
// deletes its part here.
#include "console/format_double.h"
#include "console/scan_number.h"

DoubleText format_double(double) { return {}; }
NumberScan scan_number(std::string_view, std::size_t, std::uint8_t) { return {}; }
double decimal_to_double(std::uint64_t, int, bool) { return 0; }
