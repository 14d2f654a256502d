#include "runtime/memory_plan.h"

#include <algorithm>

MemoryPlan plan_memory(const MemoryFigures& figures) {
    MemoryPlan plan;
    plan.data_end = std::min(figures.free_memory, data_area_limit);
    plan.stack_top = figures.static_data_size + stack_size;
    // The space ends on an even address at or below the area's end.
    const std::size_t even_end = plan.data_end & ~std::size_t{1};
    if (even_end > plan.stack_top)
        plan.string_space = even_end - plan.stack_top;
    return plan;
}

bool stack_holds_frame(std::uint16_t frame_size) {
    return std::size_t{frame_size} + stack_entry_cost <= stack_size - stack_reserve;
}
