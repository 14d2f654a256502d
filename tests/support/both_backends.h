// Runs a test once on each arithmetic backend: TEST_P on a fixture derived
// from BothBackends, instantiated with both_backends().
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "arithmetic/extended.h"

class BothBackends : public ::testing::TestWithParam<ArithmeticBackend> {
  protected:
    void SetUp() override { select_arithmetic_backend(GetParam()); }
    void TearDown() override { select_arithmetic_backend(ArithmeticBackend::hardware); }
};

inline auto both_backends() {
    return ::testing::Values(ArithmeticBackend::hardware, ArithmeticBackend::software);
}

inline std::string backend_name(const ::testing::TestParamInfo<ArithmeticBackend>& info) {
    return info.param == ArithmeticBackend::hardware ? "Hardware" : "Software";
}
