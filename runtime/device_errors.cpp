#include "runtime/device_errors.h"

#include <cerrno>

MessageId device_error_for_errno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return 70;
    case ENXIO:
    case ENODEV:
        return 68;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 61;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN:
    case ETIMEDOUT:
        return 24;
    default:
        return device_io_error;
    }
}
