/*
 * Carries out the program's input, output, printer and environment calls on Windows handles.
 * Output goes through write_handle(), which sends glyphs to a console and hands anything else to
 * write_file_fully(). Input is read in blocks into input_ and given out a byte at a time. Error
 * codes from these calls pass through device_failure_for_windows_error(), so that one table
 * decides what the program sees.
 */
#include "platform/windows/windows_host.h"

#include <cstdio>
#include <string>

#include "platform/windows/windows_glyphs.h"

namespace {

// The system's words for an error code, in a buffer of this thread's.
const char* words_for(DWORD error) {
    thread_local char words[256];
    // No insert arguments are passed, so the flag keeps FormatMessage from looking for them. The
    // text lasts only until the next call on the same thread.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, words, sizeof words, nullptr);
    if (length == 0)
        std::snprintf(words, sizeof words, "error %lu", static_cast<unsigned long>(error));
    // Without the line end FormatMessage puts after the text.
    for (DWORD end = length; end > 0 && (words[end - 1] == '\r' || words[end - 1] == '\n' ||
                                         words[end - 1] == ' ' || words[end - 1] == '.');
         --end)
        words[end - 1] = '\0';
    return words;
}

}  // namespace

DeviceFailure device_failure_for_windows_error(DWORD error) {
    DeviceError device = DeviceError::io;
    switch (error) {
    // Success gives an empty failure, so callers can pass the result of write_file_fully()
    // straight in.
    case ERROR_SUCCESS:
        return {};
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        device = DeviceError::reader_gone;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        device = DeviceError::permission;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        device = DeviceError::disk_full;
        break;
    case ERROR_NOT_READY:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
        device = DeviceError::unavailable;
        break;
    case ERROR_SEM_TIMEOUT:
    case WAIT_TIMEOUT:
        device = DeviceError::timeout;
        break;
    default:
        break;
    }
    return {device, words_for(error)};
}

DWORD write_file_fully(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // The cap keeps the count within a DWORD: 2,500,000 bytes go as two chunks of 1,048,576
        // and one of 402,848.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr))
            return GetLastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;  // a handle that takes nothing would loop forever
        // Only what was taken is dropped, so a partial write goes on from where it stopped.
        bytes.remove_prefix(written);
    }
    return 0;
}

WindowsHost::~WindowsHost() {
    // Only the printer's handle was opened here; the standard handles belong to the process and
    // stay open.
    if (printer_ != INVALID_HANDLE_VALUE)
        CloseHandle(printer_);
}

DeviceFailure WindowsHost::write_handle(DWORD which, std::string_view bytes) {
    HANDLE handle = GetStdHandle(which);
    // Null means the process has no such handle. The error code given for it is not in the table,
    // so it comes out as an I/O error.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return device_failure_for_windows_error(ERROR_INVALID_HANDLE);
    DWORD mode = 0;
    // This call succeeds only on a console handle, and it is asked for each write, so standard
    // error can be a console while standard output is a file.
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring text = console_text(bytes);
        DWORD written = 0;
        if (!WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            return device_failure_for_windows_error(GetLastError());
        return {};
    }
    return device_failure_for_windows_error(write_file_fully(handle, bytes));
}

DeviceFailure WindowsHost::write_stdout(std::string_view bytes) {
    return write_handle(STD_OUTPUT_HANDLE, bytes);
}

InputByte WindowsHost::read_stdin_byte() {
    if (input_at_ == input_length_) {
        HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
        // Both are reset before the read, so after a failure or the end of the input the next call
        // tries to read again.
        input_at_ = input_length_ = 0;
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
            return {};
        if (!ReadFile(handle, input_, sizeof input_, &input_length_, nullptr)) {
            const DWORD error = GetLastError();
            // A pipe whose writer has gone is the end of the input.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
                return {};
            return {-1, device_failure_for_windows_error(error).error};
        }
        // A read that succeeds with no bytes is the end of a file.
        if (input_length_ == 0)
            return {};
    }
    // Through unsigned char, so that byte 0xFF comes out as 255 and not as the -1 used for errors.
    return {static_cast<unsigned char>(input_[input_at_++])};
}

DeviceError WindowsHost::write_printer(std::string_view bytes) {
    if (printer_ == INVALID_HANDLE_VALUE) {
        const DWORD length = GetEnvironmentVariableW(L"TORVANEX_PRINTER", nullptr, 0);
        if (length == 0)
            return DeviceError::no_printer;
        // The first call counts the terminating null and the second does not: for "LPT1" they
        // return 5 and 4, and the resize drops the extra place.
        std::wstring path(length, L'\0');
        path.resize(GetEnvironmentVariableW(L"TORVANEX_PRINTER", path.data(), length));
        // Append access alone makes each write go to the file's end. If the open fails, printer_
        // stays invalid and the next write tries again; once open, the variable is not looked up
        // any more.
        printer_ = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (printer_ == INVALID_HANDLE_VALUE)
            return device_failure_for_windows_error(GetLastError()).error;
    }
    return device_failure_for_windows_error(write_file_fully(printer_, bytes)).error;
}

// In the PC character set: the NO87 text is shown on the PC's screen. A
// character the set lacks shows as "?".
std::optional<std::string> WindowsHost::environment(const char* name) {
    std::wstring wide_name;
    for (const char* c = name; *c != '\0'; ++c)
        wide_name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    // An error left from an earlier call could otherwise make a variable with a length of 0 look
    // unset.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
    std::wstring value(length, L'\0');
    value.resize(GetEnvironmentVariableW(wide_name.c_str(), value.data(), length));
    std::string bytes;
    // Each UTF-16 unit is looked up by itself, so a character that takes two units becomes two
    // question marks.
    for (wchar_t c : value) {
        const int byte = pc_character_for(c);
        bytes += static_cast<char>(byte < 0 ? '?' : byte);
    }
    return bytes;
}

[[noreturn]] void WindowsHost::end_process(int exit_code) {
    // ExitProcess does not unwind the stack: destructors of local objects do not run, so whatever
    // must be put back has to be put back before this.
    ExitProcess(static_cast<UINT>(exit_code));
}
