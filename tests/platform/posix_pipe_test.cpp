#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/posix/posix_pipe.h"

namespace {

// pipe2 where the system has it, and the pipe-then-flags form that a system
// without it builds: both give the same ends.
struct PipeCase {
    const char* name;
    bool (*open)(int (&)[2], bool);
    bool nonblocking;
};
const PipeCase pipe_cases[] = {
    {"open_pipe, blocking", open_pipe, false},
    {"open_pipe, non-blocking", open_pipe, true},
    {"open_pipe_portably, blocking", open_pipe_portably, false},
    {"open_pipe_portably, non-blocking", open_pipe_portably, true},
};

TEST(PosixPipe, BothEndsCloseOnExecAndBlockOnlyWhenAskedTo) {
    for (const PipeCase& c : pipe_cases) {
        SCOPED_TRACE(c.name);
        int ends[2] = {-1, -1};
        ASSERT_TRUE(c.open(ends, c.nonblocking));
        for (int fd : ends) {
            EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
            EXPECT_EQ((::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0, c.nonblocking);
        }
        char byte = 'k';
        EXPECT_EQ(::write(ends[1], &byte, 1), 1);
        byte = 0;
        EXPECT_EQ(::read(ends[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'k');
        if (c.nonblocking) {
            EXPECT_EQ(::read(ends[0], &byte, 1), -1);
            EXPECT_EQ(errno, EAGAIN);
        }
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

// Out of descriptors: no pipe, both ends -1, so that the callers' "no pipe"
// checks hold and nothing is closed twice.
TEST(PosixPipe, NoDescriptorsLeftGivesNoPipe) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    int lowest_free = ::dup(0);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    for (const PipeCase& c : pipe_cases) {
        SCOPED_TRACE(c.name);
        int ends[2] = {7, 8};
        EXPECT_FALSE(c.open(ends, c.nonblocking));
        EXPECT_EQ(ends[0], -1);
        EXPECT_EQ(ends[1], -1);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
}

}  // namespace
