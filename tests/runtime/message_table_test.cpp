/*
 * Verifies the message block both as raw bytes and through its lookups. records_of parses the
 * block independently, and its records are then compared with what find_message returns.
 * find_message matches ids exactly, whereas write_message first maps numbered errors and replaces
 * a missing text with "Unprintable error"; the two case tables show that difference.
 */
#include "runtime/message_table.h"

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_platform.h"

namespace {

struct BlockRecord {
    MessageId id;
    std::string text;
};

// Walks the block as find_message's callers must be able to rely on it.
std::vector<BlockRecord> records_of(std::span<const std::uint8_t> block, bool& ended) {
    std::vector<BlockRecord> records;
    // The first record follows the eight-byte mark.
    std::size_t at = 8;
    ended = false;
    // Both id bytes must be present, so a cut-off block ends the walk with ended still false.
    while (at + 2 <= block.size()) {
        // Ids are stored low byte first: the bytes 3E 10 give 0x103E.
        MessageId id = static_cast<MessageId>(block[at] | block[at + 1] << 8);
        at += 2;
        if (id == 0xFFFF) {
            // True only if the end mark takes up the last two bytes; anything after it counts as a
            // failure.
            ended = at == block.size();
            break;
        }
        std::string text;
        // The bounds check comes before the byte is read, so a text without its zero cannot run
        // past the block.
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
    // Eight bytes of mark and two of end id are the least a block can hold, and the comparison
    // below reads the first eight.
    ASSERT_GE(block.size(), 10u);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(block.data()), 8), "<<FMSG>>");
    bool ended = false;
    std::vector<BlockRecord> records = records_of(block, ended);
    EXPECT_TRUE(ended) << "the block does not end right after the 0xFFFF id";
    EXPECT_EQ(records.size(), 74u);
    // Strictly ascending, which also rules out duplicate ids.
    for (std::size_t i = 1; i < records.size(); ++i)
        EXPECT_LT(records[i - 1].id, records[i].id) << "record " << i;
    // Every record's text is the one find_message hands out, from inside the block.
    for (const BlockRecord& record : records) {
        const char* found = find_message(record.id);
        ASSERT_NE(found, nullptr) << std::hex << record.id;
        EXPECT_EQ(found, record.text);
        // The returned pointer must lie within the block, so a copy with equal text would fail
        // here.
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
    // The run state and the host each keep their own redirection flag, and both are set so that
    // the text arrives as plain bytes.
    run_state().stdout_redirected = true;
    host.stdout_redirected = true;
    struct Case {
        MessageId id;
        std::string_view written;
    };
    // A numbered error is looked up with 0x1000 added: 62 is 0x3E and finds 0x103E, while 8 would
    // be 0x1008, which has no record and falls back. Ids from 0x8000 up are used as they are, and
    // 0x8005 shows that the fallback covers them too.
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
        // Emptied for each case, since the expected text is the whole output of one call.
        host.stdout_bytes.clear();
        write_message(c.id);
        EXPECT_EQ(host.stdout_bytes, c.written);
    }
}
