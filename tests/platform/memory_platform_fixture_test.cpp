#include "tests/support/memory_platform.h"

#include "console/text_screen.h"
#include "runtime/call_site.h"
#include "runtime/startup_record.h"

TEST_F(MemoryPlatform, StartsWithTheInitialScreenRecord) {
    EXPECT_EQ(text_screen().attribute.value, 0x07);
    EXPECT_EQ(display.mode().columns, 80);
}

// What one test leaves behind reaches no other: the call site of its last run
// and the program it installed go with the other records.
TEST_F(MemoryPlatform, ResetsTheCallSiteAndTheInstalledProgram) {
    static const ModuleHeader left_over{
        {'L', 'E', 'F', 'T', ' ', ' ', ' ', ' '}, 0, 0, 0, nullptr, {}};
    set_call_site({0x1A2F, 0x0137});
    startup_record().module = &left_over;
    reset_all_records();
    EXPECT_EQ(current_call_site().segment, 0);
    EXPECT_EQ(current_call_site().offset, 0);
    EXPECT_EQ(startup_record().module, nullptr);
}
