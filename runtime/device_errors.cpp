#include "runtime/device_errors.h"

MessageId device_error_id(DeviceError error) {
    switch (error) {
    case DeviceError::none:
        return 0;
    case DeviceError::permission:
        return 70;
    case DeviceError::unavailable:
        return 68;
    case DeviceError::disk_full:
        return 61;
    case DeviceError::timeout:
    case DeviceError::printer_stopped:
        return 24;
    case DeviceError::io:
    case DeviceError::reader_gone:
    case DeviceError::no_printer:
        break;
    }
    return device_io_error;
}
