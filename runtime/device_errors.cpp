/*
 * Turns a DeviceError into a MessageId through one stateless switch, where 0 means no error.
 */
#include "runtime/device_errors.h"

#include "runtime/message_table.h"

MessageId device_error_id(DeviceError error) {
    switch (error) {
    case DeviceError::none:
        return 0;
    case DeviceError::permission:
        return permission_denied_error;
    case DeviceError::unavailable:
        return device_unavailable_error;
    case DeviceError::disk_full:
        return disk_full_error;
    case DeviceError::timeout:
    case DeviceError::printer_stopped:
        return device_timeout_error;
    case DeviceError::io:
    case DeviceError::reader_gone:
    case DeviceError::no_printer:
        break;
    }
    // Reached by the three causes that break above and by any value matching no case.
    return device_io_error;
}
