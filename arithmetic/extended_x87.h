// The hardware backend itself (the x87's 80-bit registers), for the
// switch in extended.cpp and the differential tests. It keeps its own sticky marks, which
// take_exception_flags() returns and clears as x87 status bits: 0x01 invalid
// operation, 0x04 division by zero, 0x08 overflow. It exists only where the
// compiler has the x87 format (TORVANEX_X87); elsewhere it is not built at all.
#pragma once

#include <cstdint>

#include "arithmetic/extended.h"
#include "arithmetic/x87_format.h"

#if TORVANEX_X87
namespace x87_backend {
bool available();  // the format and the control word, as hardware_arithmetic_available()
unsigned take_exception_flags();
Extended from_int64(std::int64_t value);
Extended from_double(double value);
double to_double(Extended value);
Extended add(Extended a, Extended b);
Extended sub(Extended a, Extended b);
Extended mul(Extended a, Extended b);
Extended div(Extended a, Extended b);
int compare(Extended a, Extended b);
LimitedDouble scale_to_double(std::uint64_t integer, const ExtendedFactors& factors,
                              const Extended& limit);
bool cube_root_pass(const CubeRootInterval& interval, double tolerance, double target,
                    const SearchPoll& poll);
void cube_root_search(const CubeRootInterval& interval, double tolerance, double target,
                      const SearchPoll& poll);
SteppedExtended scale_double(double value, const ExtendedFactors& factors, const Extended& ceiling,
                             const Extended& step);
}  // namespace x87_backend
#endif
