// The numbered error a failed system call becomes, by its errno.
#pragma once

#include "runtime/run_state.h"

// EACCES, EPERM, EROFS: 70 "Permission denied"; ENXIO, ENODEV: 68 "Device
// unavailable"; ENOSPC, EDQUOT, EFBIG: 61 "Disk full"; EAGAIN, ETIMEDOUT (a
// character device that stayed not ready): 24 "Device timeout"; EIO and
// everything else: 57 "Device I/O error".
MessageId device_error_for_errno(int error);
