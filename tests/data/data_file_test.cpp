// The sprite-bank file reader: the palette block is skipped, short files fill
// less, long files are read only as far as the buffer.
#include <gtest/gtest.h>

#include "data/data.h"
#include "data/test_files.h"

namespace {

std::vector<uint8_t> Bank_File(size_t data_bytes) {
    std::vector<uint8_t> bytes(DATA_FILE_SKIP, 0xEE);  // the palette block
    for (size_t i = 0; i < data_bytes; ++i) bytes.push_back(static_cast<uint8_t>(i + 1));
    return bytes;
}

TEST(DataFile, ReadsAfterThePaletteBlockUpToTheByteCount) {
    Test_Folder folder;
    const struct {
        size_t file_data;  // bytes after the palette block
        size_t read;       // bytes expected in the buffer
    } cases[] = {{100, 100}, {40, 40}, {500, 100}, {0, 0}};
    for (const auto& c : cases) {
        const std::string file = folder.write("bank.dpx", Bank_File(c.file_data));
        std::vector<uint8_t> buffer(120, 0xAA);
        size_t got = 999;
        ASSERT_EQ(Read_Data_File(buffer.data(), file.c_str(), 100, &got), 1) << c.file_data;
        EXPECT_EQ(got, c.read);
        for (size_t i = 0; i < buffer.size(); ++i) {
            const uint8_t expected = i < c.read ? static_cast<uint8_t>(i + 1) : 0xAA;
            ASSERT_EQ(buffer[i], expected) << "file data " << c.file_data << " byte " << i;
        }
    }
}

TEST(DataFile, FileShorterThanThePaletteBlockReadsNothing) {
    Test_Folder folder;
    const std::string file = folder.write("tiny.dpx", std::vector<uint8_t>(300, 5));
    uint8_t buffer[16] = {};
    size_t got = 1;
    EXPECT_EQ(Read_Data_File(buffer, file.c_str(), sizeof buffer, &got), 1);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(buffer[0], 0);
}

TEST(DataFile, MissingFileFails) {
    uint8_t buffer[4];
    EXPECT_EQ(Read_Data_File(buffer, "/nonexistent/kelvara/menu_1.dpx", sizeof buffer), 0);
}

}  // namespace
