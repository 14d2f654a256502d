/*
 * Runs PosixHost against real descriptors, files and environment variables, and checks what comes
 * back. Input tests swap standard input for a pipe or a directory before reading. Printer tests
 * set the variable first, since it decides whether and where bytes are written, and then compare
 * the file or the errno. Tests that end the process run as death tests, in a child.
 */
#include "platform/posix/posix_host.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runtime/device_errors.h"

namespace {

// Puts a descriptor in the place of standard input for one test.
class StandardInputFrom {
  public:
    // Takes ownership of fd: after dup2 standard input is a copy of its own, so the original is
    // closed. The old input is duplicated first, as dup2 replaces it.
    explicit StandardInputFrom(int fd) : saved_(::dup(STDIN_FILENO)) {
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
    ~StandardInputFrom() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

  private:
    int saved_;
};

std::string temporary_path(const char* stem) {
    return std::string(::testing::TempDir()) + stem + std::to_string(::getpid());
}

std::string contents_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(PosixHost, ReadsStandardInputByteByByteToItsEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // 0xFF tells a real byte from the end of input, which a signed char of -1 could be mistaken
    // for.
    ASSERT_EQ(::write(ends[1], "a\xFF", 2), 2);
    ::close(ends[1]);
    StandardInputFrom input(ends[0]);
    PosixHost host;
    EXPECT_FALSE(host.stdin_is_console());
    EXPECT_EQ(host.read_stdin_byte().byte, 'a');
    EXPECT_EQ(host.read_stdin_byte().byte, 0xFF);
    EXPECT_TRUE(host.read_stdin_byte().at_end());
}

TEST(PosixHost, AFailedReadAnswersItsErrno) {
    // A directory opens for reading, but read on it fails with EISDIR.
    StandardInputFrom input(::open("/", O_RDONLY | O_DIRECTORY));
    PosixHost host;
    const InputByte read = host.read_stdin_byte();
    EXPECT_FALSE(read.at_end());
    EXPECT_EQ(read.error, EISDIR);
    EXPECT_EQ(device_error_for_errno(read.error), device_io_error);
}

class Printer : public ::testing::Test {
  protected:
    // Runs after a failed test too, so no printer path leaks into the next one.
    ~Printer() override { ::unsetenv("TORVANEX_PRINTER"); }
};

TEST_F(Printer, IsNoneWhenTheVariableIsUnset) {
    ::unsetenv("TORVANEX_PRINTER");
    PosixHost host;
    EXPECT_EQ(host.write_printer("x"), Host::no_printer);
}

TEST_F(Printer, AppendsToTheFileItNames) {
    const std::string path = temporary_path("printer");
    { std::ofstream(path) << "before\n"; }
    ::setenv("TORVANEX_PRINTER", path.c_str(), 1);
    {
        PosixHost host;
        EXPECT_EQ(host.write_printer("27\r\n"), 0);
        EXPECT_EQ(host.write_printer("x"), 0);
    }
    EXPECT_EQ(contents_of(path), "before\n27\r\nx");
    std::remove(path.c_str());
}

TEST_F(Printer, OpensOnlyAtTheFirstEchoedByte) {
    const std::string path = temporary_path("late-printer");
    std::remove(path.c_str());
    ::setenv("TORVANEX_PRINTER", path.c_str(), 1);
    PosixHost host;
    // Building the host must not create the file.
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_EQ(host.write_printer("a"), 0);
    // The host is still alive, so the byte has reached the file without waiting for a close.
    EXPECT_EQ(contents_of(path), "a");
    std::remove(path.c_str());
}

TEST_F(Printer, AFailedOpenOrWriteAnswersItsErrno) {
    struct Case {
        const char* path;
        int error;
    };
    // The first two fail at the open; /dev/full opens and fails at the write.
    const Case cases[] = {
        {"/nonexistent-folder/printer", ENOENT},
        {"/", EISDIR},
        {"/dev/full", ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ::setenv("TORVANEX_PRINTER", c.path, 1);
        PosixHost host;
        EXPECT_EQ(host.write_printer("x"), c.error);
    }
}

TEST(PosixHost, ReadsTheEnvironment) {
    ::setenv("TORVANEX_TEST_VARIABLE", "  8087", 1);
    PosixHost host;
    EXPECT_EQ(host.environment("TORVANEX_TEST_VARIABLE"), "  8087");
    ::unsetenv("TORVANEX_TEST_VARIABLE");
    // Unset is nullopt, not an empty string.
    EXPECT_EQ(host.environment("TORVANEX_TEST_VARIABLE"), std::nullopt);
}

TEST(PosixHostDeathTest, IgnoresAFailedWriteToStandardOutput) {
    EXPECT_EXIT(
        {
            ::close(STDOUT_FILENO);
            PosixHost host;
            host.write_stdout("lost");
            host.exit_process(3);
        },
        testing::ExitedWithCode(3), "");
}

TEST(PosixHostDeathTest, EndsTheProcessWithTheExitCode) {
    // 255 is the largest code an exit status can carry.
    EXPECT_EXIT(
        {
            PosixHost host;
            host.write_stdout("");
            host.exit_process(255);
        },
        testing::ExitedWithCode(255), "");
}

}  // namespace
