/*
 * Exercises PosixHost against real descriptors, files, FIFOs and environment variables. The input
 * tests put a descriptor in the place of standard input before they read through the host. The
 * printer tests name their target in TORVANEX_PRINTER before they build a host, and their fixture
 * clears it afterwards. Tests that end the process run in a death-test child, whose exit code or
 * signal carries the verdict back.
 */
#include "platform/posix/posix_host.h"
#include "tests/support/printers.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Puts a descriptor in the place of standard input for one test.
class StandardInputFrom {
  public:
    // Takes ownership of fd, which must not be 0. The old input is duplicated first, because dup2
    // closes whatever descriptor 0 stood for.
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

// Only makes a name; no file is created. The process id keeps test processes running at once
// apart, but tests within one process need different stems.
std::string temporary_path(const char* stem) {
    return std::string(::testing::TempDir()) + stem + std::to_string(::getpid());
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string contents_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(PosixHost, ReadsStandardInputByteByByteToItsEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // 0xFF as a signed char is -1, the usual end mark, so it shows that data and end stay
    // distinct. The write end must then be closed, or the third read would block instead of
    // finding the end.
    ASSERT_EQ(::write(ends[1], "a\xFF", 2), 2);
    ::close(ends[1]);
    StandardInputFrom input(ends[0]);
    PosixHost host;
    EXPECT_FALSE(host.stdin_is_console());
    EXPECT_EQ(host.read_stdin_byte().byte, 'a');
    EXPECT_EQ(host.read_stdin_byte().byte, 0xFF);
    EXPECT_TRUE(host.read_stdin_byte().at_end());
}

TEST(PosixHost, AFailedReadAnswersItsErrnosDeviceError) {
    // A directory opens for reading without error, but read() on it fails, which gives a failed
    // read that is not an end.
    StandardInputFrom input(::open("/", O_RDONLY | O_DIRECTORY));
    PosixHost host;
    const InputByte read = host.read_stdin_byte();
    EXPECT_FALSE(read.at_end());
    EXPECT_EQ(read.error, DeviceError::io);  // EISDIR
}

TEST(PosixHost, MapsEachErrnoToItsDeviceErrorWithTheSystemsWords) {
    struct Case {
        int error;
        DeviceError device_error;
    };
    // A table may hold EAGAIN and EWOULDBLOCK side by side although they are the same number on
    // Linux; a switch could not.
    const Case cases[] = {
        {EPIPE, DeviceError::reader_gone},
        {EACCES, DeviceError::permission},
        {EPERM, DeviceError::permission},
        {EROFS, DeviceError::permission},
        {ENXIO, DeviceError::unavailable},
        {ENODEV, DeviceError::unavailable},
        {ENOSPC, DeviceError::disk_full},
        {EDQUOT, DeviceError::disk_full},
        {EFBIG, DeviceError::disk_full},
        {EAGAIN, DeviceError::timeout},
        {EWOULDBLOCK, DeviceError::timeout},
        {ETIMEDOUT, DeviceError::timeout},
        {EIO, DeviceError::io},
        {EISDIR, DeviceError::io},
        {EBADF, DeviceError::io},
        {ENOENT, DeviceError::io},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const DeviceFailure failure = device_failure_for_errno(c.error);
        EXPECT_EQ(failure.error, c.device_error);
        EXPECT_STREQ(failure.reason, std::strerror(c.error));
    }
    EXPECT_FALSE(device_failure_for_errno(0).failed());
}

// The environment belongs to the whole process, so the variable is cleared in the destructor,
// which runs even when an assertion leaves the test early.
class Printer : public ::testing::Test {
  protected:
    ~Printer() override { ::unsetenv("TORVANEX_PRINTER"); }
};

TEST_F(Printer, IsNoneWhenTheVariableIsUnset) {
    ::unsetenv("TORVANEX_PRINTER");
    PosixHost host;
    EXPECT_EQ(host.write_printer("x"), DeviceError::no_printer);
}

TEST_F(Printer, AppendsToTheFileItNames) {
    const std::string path = temporary_path("printer");
    { std::ofstream(path) << "before\n"; }
    ::setenv("TORVANEX_PRINTER", path.c_str(), 1);
    {
        PosixHost host;
        EXPECT_EQ(host.write_printer("27\r\n"), DeviceError::none);
        EXPECT_EQ(host.write_printer("x"), DeviceError::none);
    }
    // The old line shows that the file was not truncated, CR LF arrives unchanged, and x follows
    // with nothing put between the two writes.
    EXPECT_EQ(contents_of(path), "before\n27\r\nx");
    std::remove(path.c_str());
}

TEST_F(Printer, OpensOnlyAtTheFirstEchoedByte) {
    const std::string path = temporary_path("late-printer");
    // A leftover file of the same name would make the check that nothing exists yet fail.
    std::remove(path.c_str());
    ::setenv("TORVANEX_PRINTER", path.c_str(), 1);
    PosixHost host;
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_EQ(host.write_printer("a"), DeviceError::none);
    // The host is still alive here, so the byte must reach the file without waiting for its
    // destructor.
    EXPECT_EQ(contents_of(path), "a");
    std::remove(path.c_str());
}

TEST_F(Printer, AFailedOpenOrWriteAnswersItsErrnosDeviceError) {
    struct Case {
        const char* path;
        DeviceError error;
    };
    // The first two paths fail when opened for writing; /dev/full opens and fails only at the
    // write.
    const Case cases[] = {
        {"/nonexistent-folder/printer", DeviceError::io},  // ENOENT
        {"/", DeviceError::io},                            // EISDIR
        {"/dev/full", DeviceError::disk_full},             // ENOSPC
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ::setenv("TORVANEX_PRINTER", c.path, 1);
        PosixHost host;
        EXPECT_EQ(host.write_printer("x"), c.error);
    }
}

// A FIFO with no reader would block open() for ever; one whose reader stops
// reading would block write(). Neither may hold the run.
TEST_F(Printer, AFifoWithNoReaderIsUnavailableAtOnce) {
    const std::string path = temporary_path("fifo-printer");
    std::remove(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ::setenv("TORVANEX_PRINTER", path.c_str(), 1);
    PosixHost host;
    EXPECT_EQ(host.write_printer("x"), DeviceError::unavailable);  // ENXIO
    std::remove(path.c_str());
}

// At namespace scope, so that a lambda without captures can read it.
bool stop_is_pending = false;

TEST_F(Printer, AFullFifoIsWaitedForUntilItsPatienceEndsOrAStopIsPending) {
    const std::string path = temporary_path("full-fifo-printer");
    std::remove(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The reader must exist before the host writes, and O_NONBLOCK lets this open return with no
    // writer yet. It never reads, so what is written stays in the FIFO.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::setenv("TORVANEX_PRINTER", path.c_str(), 1);
    PosixHost host;
    host.set_printer_patience(std::chrono::milliseconds{100});
    host.watch_for_stop([] { return stop_is_pending; });
    // 1 << 20 is 1,048,576 bytes, 16 times the usual 65,536 of a Linux pipe, so the write has to
    // wait partway.
    const std::string more_than_a_pipe_holds(1 << 20, 'x');
    EXPECT_EQ(host.write_printer(more_than_a_pipe_holds), DeviceError::timeout);
    stop_is_pending = true;
    // The FIFO is still full from the first call, so this write has to wait too, and the pending
    // stop decides the answer.
    EXPECT_EQ(host.write_printer(more_than_a_pipe_holds), DeviceError::printer_stopped);
    stop_is_pending = false;
    ::close(reader);
    std::remove(path.c_str());
}

TEST(PosixHost, ReadsTheEnvironment) {
    ::setenv("TORVANEX_TEST_VARIABLE", "  8087", 1);
    PosixHost host;
    EXPECT_EQ(host.environment("TORVANEX_TEST_VARIABLE"), "  8087");
    ::unsetenv("TORVANEX_TEST_VARIABLE");
    // The same host sees the removal, so the value is not kept from the earlier call.
    EXPECT_EQ(host.environment("TORVANEX_TEST_VARIABLE"), std::nullopt);
}

// With >&-, the first descriptor the program opened took the number 1, and
// the transcript went into it.
TEST(PosixHostDeathTest, ClosedStandardDescriptorsAreReopenedAndAClosedOutputFails) {
    // New descriptors take the lowest free number, so a pipe end above 2 shows that 0 and 1 were
    // filled again. The host is told which were closed, and its output must fail with EBADF's
    // words. Exit code 3 means every check held, 4 that one did not.
    EXPECT_EXIT(
        {
            ::close(STDIN_FILENO);
            ::close(STDOUT_FILENO);
            const ClosedDescriptors closed = reopen_closed_standard_descriptors();
            int pipe_ends[2];
            const bool numbers_kept = ::pipe(pipe_ends) == 0 && pipe_ends[0] > 2;
            PosixHost host(closed);
            const DeviceFailure lost = host.write_stdout("lost");
            const bool output_fails =
                lost.error == DeviceError::io && std::string(lost.reason) == std::strerror(EBADF);
            const bool input_ends = host.read_stdin_byte().at_end();
            host.exit_process(closed.input && closed.output && !closed.error && numbers_kept &&
                                      output_fails && input_ends
                                  ? 3
                                  : 4);
        },
        testing::ExitedWithCode(3), "");
}

TEST(PosixHostDeathTest, ALostReaderEndsTheProcessBySigpipe) {
    // Raising an ignored signal does nothing, so the child can die by SIGPIPE only if the default
    // action is back in force by then.
    EXPECT_EXIT(
        {
            ::signal(SIGPIPE, SIG_IGN);  // as the run's own guard leaves it
            PosixHost host;
            host.exit_process(Host::lost_reader_exit);
        },
        testing::KilledBySignal(SIGPIPE), "");
}

TEST(PosixHostDeathTest, EndsTheProcessWithTheExitCode) {
    // 255 is the largest exit code a parent can see, as wait keeps only the low eight bits.
    EXPECT_EXIT(
        {
            PosixHost host;
            host.write_stdout("");
            host.exit_process(255);
        },
        testing::ExitedWithCode(255), "");
}

}  // namespace
