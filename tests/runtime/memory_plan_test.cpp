/*
 * Compares the computed memory layout with hand-worked figures, chiefly at the boundaries where a
 * stack or string space just fits or just fails. Each case gives the input figures, the expected
 * plan and the answers of its three predicates.
 */
#include "runtime/memory_plan.h"

#include <gtest/gtest.h>

namespace {

struct PlanCase {
    const char* name;
    MemoryFigures figures;
    MemoryPlan plan;
    bool stack_fits, has_string_room, string_space_usable;
};

// The stack top is the second figure plus 2048, and the data end is the first figure capped at
// 65536. String space runs from the stack top to the data end rounded down to even, never below
// zero: 5001 becomes 5000, less 3048 leaves 1952. It is usable from 256 bytes.
const PlanCase plan_cases[] = {
    {"plenty, capped at 64 KiB", {1 << 20, 1000}, {65536, 3048, 62488}, true, true, true},
    {"the granted memory ends first", {5001, 1000}, {5001, 3048, 1952}, true, true, true},
    {"an odd stack top keeps the even end", {65536, 1001}, {65536, 3049, 62487}, true, true, true},
    {"the area ends at the stack's top", {3048, 1000}, {3048, 3048, 0}, true, true, false},
    {"the area ends one byte above it", {3049, 1000}, {3049, 3048, 0}, true, true, false},
    {"the area ends below the stack's top", {3047, 1000}, {3047, 3048, 0}, true, false, false},
    {"the smallest usable string space", {3304, 1000}, {3304, 3048, 256}, true, true, true},
    {"one byte short of it", {3303, 1000}, {3303, 3048, 254}, true, true, false},
    {"the stack ends at 64 KiB", {65536, 63488}, {65536, 65536, 0}, true, true, false},
    {"the stack ends beyond 64 KiB", {65536, 63489}, {65536, 65537, 0}, false, false, false},
};

TEST(MemoryPlan, LaysOutEachCase) {
    for (const PlanCase& c : plan_cases) {
        SCOPED_TRACE(c.name);
        const MemoryPlan plan = plan_memory(c.figures);
        EXPECT_EQ(plan.data_end, c.plan.data_end);
        EXPECT_EQ(plan.stack_top, c.plan.stack_top);
        EXPECT_EQ(plan.string_space, c.plan.string_space);
        EXPECT_EQ(plan.stack_fits(), c.stack_fits);
        EXPECT_EQ(plan.has_string_room(), c.has_string_room);
        EXPECT_EQ(plan.string_space_usable(), c.string_space_usable);
    }
}

TEST(MemoryPlan, TheStackHoldsAFrameAboveItsReserve) {
    EXPECT_TRUE(stack_holds_frame(0));
    EXPECT_TRUE(stack_holds_frame(2048 - 129 - 10));
    EXPECT_FALSE(stack_holds_frame(2048 - 129 - 10 + 1));
    // Adding the 139 reserved bytes in 16 bits would wrap to 138 and wrongly fit.
    EXPECT_FALSE(stack_holds_frame(0xFFFF));
}

}  // namespace
