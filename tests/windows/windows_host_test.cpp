// The Windows host's device errors and printer, and the keyboard's answer to
// the console's Ctrl-Break event, in-process (the tests have no console).
#include "platform/windows/windows_host.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/windows/windows_display.h"
#include "platform/windows/windows_keyboard.h"

namespace {

// A folder of the test's own, gone at its end.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        path = std::string(base) + "torvanex-host-test-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~ScratchFolder() {
        DeleteFileA((path + "\\printer.txt").c_str());
        RemoveDirectoryA((path + "\\folder").c_str());
        RemoveDirectoryA(path.c_str());
    }
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

TEST(WindowsHost, MapsWindowsErrorCodesOntoDeviceErrors) {
    const struct {
        DWORD code;
        DeviceError error;
    } cases[] = {
        {ERROR_BROKEN_PIPE, DeviceError::reader_gone},
        {ERROR_NO_DATA, DeviceError::reader_gone},
        {ERROR_ACCESS_DENIED, DeviceError::permission},
        {ERROR_WRITE_PROTECT, DeviceError::permission},
        {ERROR_DISK_FULL, DeviceError::disk_full},
        {ERROR_HANDLE_DISK_FULL, DeviceError::disk_full},
        {ERROR_NOT_READY, DeviceError::unavailable},
        {ERROR_SEM_TIMEOUT, DeviceError::timeout},
        {ERROR_GEN_FAILURE, DeviceError::io},
    };
    for (const auto& c : cases) {
        const DeviceFailure failure = device_failure_for_windows_error(c.code);
        EXPECT_EQ(failure.error, c.error) << c.code;
        EXPECT_STRNE(failure.reason, "") << c.code;
    }
    EXPECT_FALSE(device_failure_for_windows_error(ERROR_SUCCESS).failed());
}

TEST(WindowsHost, ThePrinterIsTheFileTorvanexPrinterNames) {
    ScratchFolder scratch;
    const std::string file = scratch.path + "\\printer.txt";
    {
        std::ofstream before(file, std::ios::binary);
        before << "kept\r\n";
    }
    WindowsConsole console;

    SetEnvironmentVariableW(L"TORVANEX_PRINTER", nullptr);
    EXPECT_EQ(WindowsHost(console).write_printer("x"), DeviceError::no_printer);

    SetEnvironmentVariableA("TORVANEX_PRINTER", file.c_str());
    {
        WindowsHost host(console);
        EXPECT_EQ(host.write_printer("27\r\n"), DeviceError::none);
        EXPECT_EQ(host.write_printer(std::string("\x00\xFF\n", 3)), DeviceError::none);
    }
    // Appended, byte for byte: no text mode on the way.
    EXPECT_EQ(contents(file), std::string("kept\r\n27\r\n\x00\xFF\n", 13));

    const std::string folder = scratch.path + "\\folder";
    CreateDirectoryA(folder.c_str(), nullptr);
    SetEnvironmentVariableA("TORVANEX_PRINTER", folder.c_str());
    EXPECT_EQ(WindowsHost(console).write_printer("x"), DeviceError::permission);
    SetEnvironmentVariableW(L"TORVANEX_PRINTER", nullptr);
}

TEST(WindowsHost, TheEnvironmentIsInThePcCharacterSet) {
    WindowsConsole console;
    WindowsHost host(console);
    SetEnvironmentVariableW(L"TORVANEX_TEST_TEXT", L"Caf\u00E9 \u2248 \u20AC");
    EXPECT_EQ(host.environment("TORVANEX_TEST_TEXT"), std::string("Caf\x82 \xF7 ?"));
    SetEnvironmentVariableW(L"TORVANEX_TEST_TEXT", L"");
    EXPECT_EQ(host.environment("TORVANEX_TEST_TEXT"), std::string());
    SetEnvironmentVariableW(L"TORVANEX_TEST_TEXT", nullptr);
    EXPECT_EQ(host.environment("TORVANEX_TEST_TEXT"), std::nullopt);
}

// The console raises Ctrl-Break as an event on a thread of its own where it
// gives no key record for it: the stop then reaches the frame's handler
// once, from the keyboard's next look, not from that thread.
TEST(WindowsKeyboard, TheConsolesBreakEventIsTheSystemsStop) {
    static int stops = 0;
    stops = 0;
    WindowsConsole console;
    WindowsDisplay display(console);
    WindowsKeyboard keyboard(console, display);
    keyboard.set_stop_handler([] { ++stops; });
    keyboard.break_signalled();
    EXPECT_EQ(stops, 0);
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_EQ(stops, 1);
    // Without a handler (the checking not taken over) it is dropped.
    keyboard.set_stop_handler(nullptr);
    keyboard.break_signalled();
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_EQ(stops, 1);
}
