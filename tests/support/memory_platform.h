// The fixture every in-process test of the console, run time and calculator
// uses: fresh state records and the memory backends installed.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "platform/memory/memory_display.h"
#include "platform/memory/memory_host.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "tests/support/printers.h"

// Resets every state record of the program to its initial value.
void reset_all_records();

class MemoryPlatform : public ::testing::Test {
  protected:
    MemoryPlatform();
    ~MemoryPlatform() override;

    // Reinstalls a display of another geometry (and resets the screen record).
    void use_display(int columns, int rows);

    MemoryDisplay display{80, 25};
    MemoryKeyboard keyboard;
    MemoryHost host;
};

// Runs a call that must end the process; returns its exit code, or fails the
// test (and returns -1) if the call returned.
int exit_code_of(const std::function<void()>& call);
