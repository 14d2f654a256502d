/*
 * Creates pipes whose two ends close on exec and, on request, do not block, through pipe2() or
 * through pipe() and fcntl().
 */
#include "platform/posix/posix_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

bool add_flags(int fd, bool nonblocking) {
    int descriptor_flags = ::fcntl(fd, F_GETFD);
    // The old flags are read first and kept, as F_SETFD replaces the whole set.
    if (descriptor_flags < 0 || ::fcntl(fd, F_SETFD, descriptor_flags | FD_CLOEXEC) != 0)
        return false;
    if (!nonblocking)
        return true;
    int status_flags = ::fcntl(fd, F_GETFL);
    return status_flags >= 0 && ::fcntl(fd, F_SETFL, status_flags | O_NONBLOCK) == 0;
}

// After a failure both ends are -1, so a caller that closes only non-negative ends touches
// nothing.
bool none(int (&ends)[2]) {
    ends[0] = ends[1] = -1;
    return false;
}

}  // namespace

bool open_pipe_portably(int (&ends)[2], bool nonblocking) {
    if (::pipe(ends) != 0)
        return none(ends);
    if (!add_flags(ends[0], nonblocking) || !add_flags(ends[1], nonblocking)) {
        ::close(ends[0]);
        ::close(ends[1]);
        return none(ends);
    }
    return true;
}

bool open_pipe(int (&ends)[2], bool nonblocking) {
#if TORVANEX_HAVE_PIPE2
    if (::pipe2(ends, O_CLOEXEC | (nonblocking ? O_NONBLOCK : 0)) != 0)
        return none(ends);
    return true;
#else
    return open_pipe_portably(ends, nonblocking);
#endif
}
