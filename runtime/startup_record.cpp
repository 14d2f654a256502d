#include "runtime/startup_record.h"

#include "console/line_editor.h"
#include "console/text_screen.h"
#include "runtime/end_road.h"
#include "runtime/hook_list.h"
#include "runtime/message_table.h"
#include "runtime/run_state.h"

namespace {

StartupRecord installed;
StartUpState state;

// A frame started with no program runs an empty one: it has no name, sets
// nothing and ends at once.
const ModuleHeader no_module{{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, 0, 0, 0, nullptr, {}};

}  // namespace

StartupRecord& startup_record() { return installed; }

const ModuleHeader& program_module() { return installed.module ? *installed.module : no_module; }

StartUpState& start_up_state() { return state; }

MemoryFigures default_memory_figures(const ModuleHeader& module) {
    // The static data: the module's variables and the run time's and the
    // console's records and tables.
    MemoryFigures figures;
    figures.static_data_size = module.variables_size + message_block().size() + sizeof(RunState) +
                               sizeof(TextScreen) + sizeof(LineEditor) + sizeof(HookLists) +
                               sizeof(UndoStack) + sizeof(StartUpState);
    return figures;
}

void reset_start_up() {
    installed = StartupRecord{};
    state = StartUpState{};
    reset_hook_lists();
    reset_end_road();
}
