/*
 * Turns a readable list of message records into one constant byte block at compile time and
 * answers lookups from it. Two static checks pin the list's length and order, build_block lays it
 * out as bytes, and find_message walks those bytes, not the list. message_for adds the class to
 * the text found, and write_message sends the text to the teletype. Nothing here changes at run
 * time, so no call order is needed and returned text pointers stay valid for the whole run.
 */
#include "runtime/message_table.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "runtime/teletype.h"

namespace {

struct MessageRecord {
    MessageId id;
    std::string_view text;
};

// Class 0x10: the numbered errors' texts; 0x80: words the run time writes;
// 0x90: internal errors; 0x94: the missing line; 0x98: start-up failures;
// 0x9A: fatal messages, which carry their own line ends.
constexpr MessageRecord message_records[] = {
    {0x1002, "Syntax error"},
    {0x1003, "RETURN without GOSUB"},
    {0x1004, "Out of DATA"},
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x1009, "Subscript out of range"},
    {0x100A, "Duplicate definition"},
    {0x100B, "Division by zero"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x1010, "String formula too complex"},
    {0x1013, "No RESUME"},
    {0x1014, "RESUME without error"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1027, "CASE ELSE expected"},
    {0x1028, "Variable required"},
    {0x1032, "FIELD overflow"},
    {0x1033, "Internal error"},
    {0x1034, "Bad file name or number"},
    {0x1035, "File not found"},
    {0x1036, "Bad file mode"},
    {0x1037, "File already open"},
    {0x1038, "FIELD statement active"},
    {0x1039, "Device I/O error"},
    {0x103A, "File already exists"},
    {0x103B, "Bad record length"},
    {0x103D, "Disk full"},
    {0x103E, "Input past end of file"},
    {0x103F, "Bad record number"},
    {0x1040, "Bad file name"},
    {0x1043, "Too many files"},
    {0x1044, "Device unavailable"},
    {0x1045, "Communication-buffer overflow"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x1049, "Advanced feature unavailable"},
    {0x104A, "Rename across disks"},
    {0x104B, "Path/File access error"},
    {0x104C, "Path not found"},
    {0x10FF, "Unprintable error"},
    {0x8000, "Redo from start"},
    {0x8001, "Bytes free\r"},
    {0x8006, "Random-number seed (-32768 to 32767)"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x8009, " of "},
    {0x800A, "line "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
    {0x9000, "String space corrupt"},
    {0x9005, "Error in EXE file"},
    {0x9006, "STOP"},
    {0x9007, "Out of stack space"},
    {0x9400, "No line number in "},
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9801, "Error during run-time initialization"},
    {0x9802, "Out of memory"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
    {0x9A00, "R6000\r\n- stack overflow\r\n"},
    {0x9A02, "R6002\r\n- floating point not loaded\r\n"},
    {0x9A03, "R6003\r\n- integer divide by 0\r\n"},
    {0x9A08, "R6008\r\n- not enough space for arguments\r\n"},
    {0x9A09, "R6009\r\n- not enough space for environment\r\n"},
    {0x9A0C, "R6012\r\n- illegal near pointer use\r\n"},
    {0x9A0D, "R6013\r\n- illegal far pointer use\r\n"},
    {0x9A0E, "R6014\r\n- control-BREAK encountered\r\n"},
    {0x9A0F, "R6015\r\n- unexpected interrupt\r\n"},
    {0x9AFF, "\r\nrun-time error "},
};

constexpr std::string_view block_marker = "<<FMSG>>";
// No record may use this id, since the scan would stop there and miss every record after it.
constexpr MessageId end_of_table = 0xFFFF;

// The comparison is strict, so a repeated id fails as well; find_message would never reach the
// second of two equal ids.
constexpr bool records_ascend() {
    for (std::size_t i = 1; i < std::size(message_records); ++i)
        if (message_records[i - 1].id >= message_records[i].id)
            return false;
    return true;
}
// Adding or removing a record means changing this count too, or the build stops.
static_assert(std::size(message_records) == 74);
static_assert(records_ascend());

// Must count exactly what build_block writes: the marker and the two-byte end id, then two id
// bytes, the text and its zero for each record. "Overflow" takes 2 + 8 + 1 = 11 bytes.
constexpr std::size_t block_size() {
    std::size_t size = block_marker.size() + 2;
    for (const MessageRecord& record : message_records)
        size += 2 + record.text.size() + 1;
    return size;
}

// Runs only in constant evaluation, where a write past the array's end stops the build. A
// block_size that is too large would go unnoticed and leave zeros after the end id.
constexpr std::array<std::uint8_t, block_size()> build_block() {
    std::array<std::uint8_t, block_size()> block{};
    std::size_t at = 0;
    // Low byte first whatever the host's byte order: 0x1006 becomes 06 10.
    auto put_id = [&](MessageId id) {
        block[at++] = static_cast<std::uint8_t>(id & 0xFF);
        block[at++] = static_cast<std::uint8_t>(id >> 8);
    };
    for (char c : block_marker)
        block[at++] = static_cast<std::uint8_t>(c);
    for (const MessageRecord& record : message_records) {
        put_id(record.id);
        for (char c : record.text)
            block[at++] = static_cast<std::uint8_t>(c);
        // The scan finds the next record by this zero, so no text may contain one itself.
        block[at++] = 0;
    }
    put_id(end_of_table);
    return block;
}

constexpr std::array<std::uint8_t, block_size()> block = build_block();

}  // namespace

std::span<const std::uint8_t> message_block() { return block; }

const char* find_message(MessageId id) {
    std::size_t at = block_marker.size();
    for (;;) {
        MessageId record_id = static_cast<MessageId>(block[at] | block[at + 1] << 8);
        if (record_id == end_of_table)
            return nullptr;
        const char* text = reinterpret_cast<const char*>(&block[at + 2]);
        if (record_id == id)
            return text;
        at += 2 + std::string_view(text).size() + 1;
    }
}

namespace {

// The class depends on the high byte alone, so an id gets one even when the table has no text for
// it.
MessageClass message_class(MessageId id) {
    const int high = id >> 8;
    if (high == 0x00)
        return MessageClass::numbered_error;
    if (high == 0x10)
        return MessageClass::error_text;
    if (high == 0x80)
        return MessageClass::run_time_text;
    if (high >= 0x90 && high <= 0x93)
        return MessageClass::internal_error;
    if (high >= 0x94 && high <= 0x97)
        return MessageClass::no_line_number;
    if (high == 0x98)
        return MessageClass::start_up_failure;
    if (high == 0x9A)
        return MessageClass::fatal;
    return MessageClass::unassigned;
}

}  // namespace

// Error 11 (0x000B) looks up 0x100B, "Division by zero". Error 12 looks up 0x100C, which has no
// record, so the text is nullptr while the class is still numbered_error.
Message message_for(MessageId id) {
    const MessageClass kind = message_class(id);
    // A numbered error is recorded with class 0x00; its text lives in class 0x10.
    const MessageId text_id =
        kind == MessageClass::numbered_error ? static_cast<MessageId>(0x1000 | id) : id;
    return {find_message(text_id), kind};
}

void write_message(MessageId id) {
    const char* text = message_for(id).text;
    // The fallback relies on the 0x10FF record staying in the table; without it teletype_write
    // would be given nullptr.
    if (text == nullptr)
        text = find_message(unprintable_error);
    teletype_write(text);
}
