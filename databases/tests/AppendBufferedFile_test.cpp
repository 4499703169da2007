/*
 * Runs CAppendBufferedFile and a plain in-memory file side by side through the same random
 * operations, with the plain file as the model of what every read, length and position should be.
 */
#include "databases/native/AppendBufferedFile.h"

#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace talvorn;

namespace {

// Random writes, reads, seeks and length changes give the same bytes through
// the buffer as on a plain file, at every step and after the last run is
// written.
TEST(AppendBufferedFile, ReadsAndEndsAsAPlainFile)
{
    // The fixed seed makes a failing step repeatable.
    std::mt19937 random(7);
    // A run of 1 byte is filled by any write, while 1 << 20 is never reached: 3,000 steps add at
    // most 40 bytes each, 120,000 in all.
    for (const size_t runBytes : {size_t{1}, size_t{16}, size_t{1} << 20}) {
        CMemFile target;
        CMemFile model;
        CAppendBufferedFile buffered(target, runBytes);
        for (int step = 0; step < 3000; ++step) {
            const uint64_t length = model.GetLength();
            const int action = static_cast<int>(random() % 10);
            if (action < 5) { // append
                std::vector<uint8_t> bytes(random() % 40 + 1, static_cast<uint8_t>(step));
                buffered.SeekToEnd();
                model.SeekToEnd();
                buffered.Write(bytes.data(), bytes.size());
                model.Write(bytes.data(), bytes.size());
            } else if (action < 8) { // overwrite anywhere, also past the end
                // Starts up to 7 bytes past the end, leaving a gap that both files must fill
                // alike.
                const auto at = static_cast<int64_t>(random() % (length + 8));
                std::vector<uint8_t> bytes(random() % 30 + 1, static_cast<uint8_t>(~step));
                buffered.Seek(at, SeekFrom::Begin);
                model.Seek(at, SeekFrom::Begin);
                buffered.Write(bytes.data(), bytes.size());
                model.Write(bytes.data(), bytes.size());
            } else if (action == 8) { // read
                // The position may be the end itself, where both must read nothing.
                const auto at = static_cast<int64_t>(random() % (length + 1));
                std::vector<uint8_t> got(50);
                std::vector<uint8_t> expected(50);
                buffered.Seek(at, SeekFrom::Begin);
                model.Seek(at, SeekFrom::Begin);
                got.resize(buffered.Read(got.data(), got.size()));
                expected.resize(model.Read(expected.data(), expected.size()));
                ASSERT_EQ(got, expected) << "step " << step;
            } else if (random() % 8 == 0) { // cut
                // The min keeps the subtraction from wrapping: at length 5 a draw of 12 cuts to 0.
                const uint64_t cut = length - std::min<uint64_t>(length, random() % 20);
                buffered.SetLength(cut);
                model.SetLength(cut);
            }
            ASSERT_EQ(buffered.GetLength(), model.GetLength()) << "step " << step;
            ASSERT_EQ(buffered.GetPosition(), model.GetPosition()) << "step " << step;
        }
        // Bytes may still wait in the buffer, so the target is complete only after this.
        buffered.Flush();
        EXPECT_EQ(target.Bytes(), model.Bytes()) << runBytes;
    }
}

} // namespace
