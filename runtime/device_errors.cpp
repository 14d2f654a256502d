#include "runtime/device_errors.h"

#include <cerrno>

MessageId device_error_for_errno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return permission_denied_error;
    case ENXIO:
    case ENODEV:
        return device_unavailable_error;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return disk_full_error;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN:
    case ETIMEDOUT:
        return device_timeout_error;
    default:
        return device_io_error;
    }
}
