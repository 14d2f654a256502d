// The software backend itself (the same 80-bit results computed in integers),
// for the switch in extended.cpp and the differential tests. Its sticky marks read as the
// hardware backend's x87 status bits (arithmetic/extended_x87.h).
#pragma once

#include <cstdint>

#include "arithmetic/extended.h"

namespace soft_backend {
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
}  // namespace soft_backend
