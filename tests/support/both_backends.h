// Runs a test once on each arithmetic backend this build has: TEST_P on a
// fixture derived from BothBackends, instantiated with both_backends(). Where
// the compiler has no x87 format the hardware backend is not built, and the
// software one is the only instance.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arithmetic/extended.h"

class BothBackends : public ::testing::TestWithParam<ArithmeticBackend> {
  protected:
    void SetUp() override { select_arithmetic_backend(GetParam()); }
    void TearDown() override { select_arithmetic_backend(ArithmeticBackend::hardware); }
};

inline std::vector<ArithmeticBackend> built_backends() {
#if TORVANEX_X87
    return {ArithmeticBackend::hardware, ArithmeticBackend::software};
#else
    return {ArithmeticBackend::software};
#endif
}

inline auto both_backends() { return ::testing::ValuesIn(built_backends()); }

inline std::string backend_name(const ::testing::TestParamInfo<ArithmeticBackend>& info) {
    return info.param == ArithmeticBackend::hardware ? "Hardware" : "Software";
}
