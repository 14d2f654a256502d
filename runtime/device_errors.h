// The numbered error a failed transfer becomes.
#pragma once

#include "platform/host.h"
#include "runtime/run_state.h"

// permission: 70 "Permission denied"; unavailable: 68 "Device unavailable";
// disk_full: 61 "Disk full"; timeout and printer_stopped: 24 "Device
// timeout"; io, reader_gone and no_printer: 57 "Device I/O error"; none: 0.
MessageId device_error_id(DeviceError error);
