// Writes kept in memory over a file: reads see what a plain file would hold
// after the same writes and length changes, and the file underneath is
// never written.

#include "databases/native/OverlayFile.h"

#include "core/util/BinaryStream.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace talvorn::overlay_file_test {

namespace {

std::vector<unsigned char> ReadWhole(CFile& file)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    bytes.resize(ReadExact(file, bytes.data(), bytes.size()));
    return bytes;
}

} // namespace

// Random writes (overlapping, adjoining, past the end) and length changes
// (cutting into written runs, growing over a cut) against a plain file in
// memory that takes the same ones.
TEST(OverlayFile, ReadsAsAFileThatTookTheSameWrites)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<unsigned char> original(static_cast<size_t>(random() % 300));
        for (unsigned char& byte : original)
            byte = static_cast<unsigned char>(random());
        CMemFile base(original);
        CMemFile expected(original);
        COverlayFile overlay(base);
        for (int step = 0; step < 30; ++step) {
            const uint64_t at = random() % 400;
            if (random() % 5 == 0) {
                expected.SetLength(at);
                overlay.SetLength(at);
            } else {
                std::vector<unsigned char> bytes(random() % 40 + 1, static_cast<unsigned char>(step + 1));
                expected.Seek(static_cast<int64_t>(at), SeekFrom::Begin);
                expected.Write(bytes.data(), bytes.size());
                overlay.Seek(static_cast<int64_t>(at), SeekFrom::Begin);
                overlay.Write(bytes.data(), bytes.size());
            }
            ASSERT_EQ(overlay.GetLength(), expected.GetLength());
            ASSERT_EQ(ReadWhole(overlay), ReadWhole(expected)) << "after step " << step;
        }
        EXPECT_EQ(base.Bytes(), original) << "the file underneath was written";
    }
}

} // namespace talvorn::overlay_file_test
