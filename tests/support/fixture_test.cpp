/*
 * Checks that MemoryPlatform hands a test the initial attribute and width.
 */
#include "tests/support/memory_platform.h"

#include "console/text_screen.h"

TEST_F(MemoryPlatform, StartsWithTheInitialScreenRecord) {
    EXPECT_EQ(text_screen().attribute.value, 0x07);
    EXPECT_EQ(display.mode().columns, 80);
}
