/*
 * Checks the block that holds the message texts and the three calls that read it. records_of walks
 * the raw bytes on its own, and its result is then held against find_message, so layout and lookup
 * are tested independently. find_message takes an id exactly as stored, write_message also maps
 * plain error numbers and falls back to a substitute text, and message_for returns the text
 * together with a class. The tables of cases list ids without a text beside those that have one.
 */
#include "runtime/message_table.h"

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/run_state.h"
#include "tests/support/memory_platform.h"

namespace {

struct BlockRecord {
    MessageId id;
    std::string text;
};

// Walks the block as find_message's callers must be able to rely on it.
std::vector<BlockRecord> records_of(std::span<const std::uint8_t> block, bool& ended) {
    std::vector<BlockRecord> records;
    // The records begin after the eight bytes of the "<<FMSG>>" mark.
    std::size_t at = 8;
    ended = false;
    while (at + 2 <= block.size()) {
        // The id is stored low byte first: the bytes 0x3E, 0x10 give 0x103E.
        MessageId id = static_cast<MessageId>(block[at] | block[at + 1] << 8);
        at += 2;
        if (id == 0xFFFF) {
            // Stays false when bytes follow the end mark, and also when the loop runs out of block
            // without meeting one.
            ended = at == block.size();
            break;
        }
        std::string text;
        // The size is tested before the byte, so a last text without its zero byte stops at the
        // end of the block instead of reading past it.
        while (at < block.size() && block[at] != 0)
            text += static_cast<char>(block[at++]);
        ++at;  // the zero byte
        records.push_back({id, text});
    }
    return records;
}

}  // namespace

TEST(MessageTable, IsOneMarkedBlockOfAscendingRecordsEndedByFFFF) {
    std::span<const std::uint8_t> block = message_block();
    // Eight bytes of mark and two of end id are the least a block can have. The assertion ends the
    // test here, because the next check reads eight bytes without looking at the size.
    ASSERT_GE(block.size(), 10u);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(block.data()), 8), "<<FMSG>>");
    bool ended = false;
    std::vector<BlockRecord> records = records_of(block, ended);
    EXPECT_TRUE(ended) << "the block does not end right after the 0xFFFF id";
    EXPECT_EQ(records.size(), 74u);
    // Strictly less, so a duplicate id fails as well as one out of order.
    for (std::size_t i = 1; i < records.size(); ++i)
        EXPECT_LT(records[i - 1].id, records[i].id) << "record " << i;
    // Every record's text is the one find_message hands out, from inside the block.
    for (const BlockRecord& record : records) {
        const char* found = find_message(record.id);
        ASSERT_NE(found, nullptr) << std::hex << record.id;
        EXPECT_EQ(found, record.text);
        EXPECT_GE(reinterpret_cast<const std::uint8_t*>(found), block.data());
        EXPECT_LT(reinterpret_cast<const std::uint8_t*>(found), block.data() + block.size());
    }
}

TEST(MessageTable, FindsTextsOfEveryClassAndNothingForAnAbsentId) {
    struct Case {
        MessageId id;
        const char* text;  // nullptr: no record
    };
    const Case cases[] = {
        {0x103E, "Input past end of file"},
        {0x10FF, "Unprintable error"},
        {0x8000, "Redo from start"},
        {0x8001, "Bytes free\r"},
        {0x800D, "*Break*"},
        {0x9007, "Out of stack space"},
        {0x9400, "No line number in "},
        {0x9801, "Error during run-time initialization"},
        {0x9A02, "R6002\r\n- floating point not loaded\r\n"},
        {0x9AFF, "\r\nrun-time error "},
        {0x003E, nullptr},  // find_message does no class mapping
        {0x1008, nullptr},  // a numbered error without a text
        {0x1001, nullptr},
        {0x8002, nullptr},
        {0xFFFF, nullptr},  // the end mark is no record
        {0x0000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const char* found = find_message(c.id);
        if (c.text == nullptr)
            EXPECT_EQ(found, nullptr) << found;
        else
            EXPECT_STREQ(found, c.text);
    }
}

using WriteMessage = MemoryPlatform;

TEST_F(WriteMessage, MapsNumberedErrorsToTheirTextsAndMissingOnesToUnprintable) {
    run_state().stdout_redirected = true;
    host.stdout_redirected = true;
    struct Case {
        MessageId id;
        std::string_view written;
    };
    // A plain number finds its text 0x1000 higher: 62 is 0x3E and gives the text of 0x103E. Number
    // 8 would be 0x1008, which has no record, so the text of 0x10FF is written. 0x8005 falls back
    // the same way, without being a numbered error.
    const Case cases[] = {
        {62, "Input past end of file"},
        {0x103E, "Input past end of file"},
        {8, "Unprintable error"},
        {0x00C8, "Unprintable error"},
        {0x8007, "Hit any key to return to system"},
        {0x8005, "Unprintable error"},
        {0x9A03, "R6003\r\n- integer divide by 0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The comparison is with the whole output, so the message before must be gone.
        host.stdout_bytes.clear();
        write_message(c.id);
        EXPECT_EQ(host.stdout_bytes, c.written);
    }
}

TEST(MessageTable, GivesEachIdItsTextAndClass) {
    struct Case {
        MessageId id;
        const char* text;  // nullptr: none
        MessageClass message_class;
    };
    // The class is given even where no text exists: 0x9300 has none and is still internal_error.
    // For 8 the text is nullptr here, where write_message falls back to "Unprintable error". One
    // text can be reached through ids of different classes: input_past_end_error is a
    // numbered_error, 0x103E an error_text.
    const Case cases[] = {
        {input_past_end_error, "Input past end of file", MessageClass::numbered_error},
        {8, nullptr, MessageClass::numbered_error},  // a number without a text
        {0x103E, "Input past end of file", MessageClass::error_text},
        {redo_from_start_message, "Redo from start", MessageClass::run_time_text},
        {break_message, "*Break*", MessageClass::run_time_text},
        {out_of_stack_space_message, "Out of stack space", MessageClass::internal_error},
        {0x9300, nullptr, MessageClass::internal_error},
        {no_line_number_message, "No line number in ", MessageClass::no_line_number},
        {0x9700, nullptr, MessageClass::no_line_number},
        {no_string_room_message, "Out of memory", MessageClass::start_up_failure},
        {fatal_message(3), "R6003\r\n- integer divide by 0\r\n", MessageClass::fatal},
        {run_time_error_words, "\r\nrun-time error ", MessageClass::fatal},
        {0x9900, nullptr, MessageClass::unassigned},
        {0x2005, nullptr, MessageClass::unassigned},
        {0xFFFF, nullptr, MessageClass::unassigned},  // the end mark is no record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Message message = message_for(c.id);
        if (c.text == nullptr)
            EXPECT_EQ(message.text, nullptr) << message.text;
        else
            EXPECT_STREQ(message.text, c.text);
        EXPECT_EQ(message.message_class, c.message_class);
    }
}

TEST(MessageTable, EveryNamedIdHasItsText) {
    // A name given the wrong number would find another text, or none.
    const std::pair<MessageId, const char*> named[] = {
        {illegal_function_call, "Illegal function call"},
        {overflow_error, "Overflow"},
        {out_of_memory_error, "Out of memory"},
        {division_by_zero_error, "Division by zero"},
        {type_mismatch_error, "Type mismatch"},
        {out_of_string_space_error, "Out of string space"},
        {device_timeout_error, "Device timeout"},
        {internal_error, "Internal error"},
        {device_io_error, "Device I/O error"},
        {disk_full_error, "Disk full"},
        {device_unavailable_error, "Device unavailable"},
        {permission_denied_error, "Permission denied"},
        {unprintable_error, "Unprintable error"},
        {hit_any_key_message, "Hit any key to return to system"},
        {in_word, " in "},
        {of_word, " of "},
        {line_word, "line "},
        {module_word, "module "},
        {at_address_words, " at address "},
        {requires_version_message, "Requires DOS 2.10 or later"},
        {initialization_error_message, "Error during run-time initialization"},
        {fatal_message(0), "R6000\r\n- stack overflow\r\n"},
    };
    for (const auto& [id, text] : named) {
        // The trace shows the number behind the name, the part that a failing text puts in doubt.
        SCOPED_TRACE(id);
        EXPECT_STREQ(message_for(id).text, text);
    }
}
