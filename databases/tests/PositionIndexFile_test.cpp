/*
 * Lays out key tables byte by byte, puts them in a temporary file and checks what
 * CPositionIndexFile finds in them. The tables hold sorted fixed-width keys, each followed by a
 * value that names the position's place in the sample list, so a lookup that lands on the wrong
 * record shows as a wrong number. Well-formed tables must give back each sample position. Cut,
 * miscounted or nearly empty ones must open without an exception and give only the records that
 * are wholly there.
 */
#include "databases/native/PositionIndexFile.h"
#include "databases/native/PositionKey.h"
#include "databases/tests/BookTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace talvorn {

using namespace booktest;

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // The highest byte goes first: 20 becomes 00 00 00 14.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// An index of the positions with value 100 + their place in the list.
std::vector<uint8_t> IndexBytes(const std::vector<CPosition>& positions, uint32_t keySize, int64_t storedCount = -1)
{
    std::vector<std::pair<std::vector<uint8_t>, uint32_t>> records;
    for (size_t i = 0; i < positions.size(); ++i) {
        // A key shorter than keySize is padded with zeros, and a longer one is cut to it.
        std::vector<uint8_t> key(keySize, 0);
        std::array<uint8_t, kMaxPositionKeyLength> full{};
        const size_t length = EncodePositionKey(positions[i], full.data(), full.size());
        std::copy_n(full.begin(), std::min<size_t>(length, keySize), key.begin());
        records.push_back({key, static_cast<uint32_t>(100 + i)});
    }
    // Bisection needs ascending keys. The value moves with its key, so it still names the
    // position's place in the list after the sort.
    std::sort(records.begin(), records.end());
    std::vector<uint8_t> out;
    PutU32(out, 20); // records start after a 4-byte gap behind the header
    PutU32(out, 0);
    PutU32(out, storedCount < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(storedCount));
    PutU32(out, keySize);
    PutU32(out, 0xDEADBEEF);
    for (const auto& [key, value] : records) {
        out.insert(out.end(), key.begin(), key.end());
        PutU32(out, value);
    }
    return out;
}

std::vector<CPosition> SamplePositions()
{
    return {
        CPosition(),
        Play(CPosition(), {"e2e4"}),
        Play(CPosition(), {"e2e4", "c7c5"}),
        Play(CPosition(), {"d2d4", "d7d5", "c2c4"}),
        Play(CPosition(), {"g1f3", "g8f6"}),
        FromFen(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1"),
        FromFen(L"4k3/8/8/8/8/8/8/4K3 b - - 0 1"),
        FromFen(L"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"),
    };
}

TEST(PositionIndexFile, FindsEveryIndexedPositionByBisection)
{
    const std::vector<CPosition> positions = SamplePositions();
    TempFile file("base.rb0", IndexBytes(positions, 32));
    CPositionIndexFile index;
    index.Open(file.Path());
    EXPECT_EQ(index.GetRecordCount(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(index.Find(positions[i]), static_cast<int32_t>(100 + i)) << i;
    // The same board with Black to move, and a board that is not indexed.
    EXPECT_EQ(index.Find(FromFen(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1")), -1);
    EXPECT_EQ(index.Find(Play(CPosition(), {"a2a3"})), -1);
}

TEST(PositionIndexFile, EmptyShortAndDamagedIndexes)
{
    const std::vector<CPosition> positions = SamplePositions();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t records;
        size_t found; // how many of the sample positions are found
    };
    std::vector<uint8_t> truncated = IndexBytes(positions, 32);
    // With 32-byte keys a record takes 36 bytes, so the 8 records end at 20 + 288 = 308. Cutting
    // 10 leaves 278 bytes behind the header and gap, which is 7 whole records.
    truncated.erase(truncated.end() - 10, truncated.end()); // the last record is cut
    const Case cases[] = {
        {"no records", IndexBytes({}, 32), 0, 0},
        {"count larger than the file", IndexBytes(positions, 32, 1000000), positions.size(), positions.size()},
        {"cut record", truncated, positions.size() - 1, positions.size() - 1},
        {"huge key size", IndexBytes({}, 0x7FFFFFFF, 5), 0, 0},
        {"header only partly there", {0, 0, 0, 16, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file("base.rb0", c.bytes);
        CPositionIndexFile index;
        index.Open(file.Path());
        EXPECT_EQ(index.GetRecordCount(), c.records);
        size_t found = 0;
        for (size_t i = 0; i < positions.size(); ++i) {
            const int32_t value = index.Find(positions[i]);
            if (value != -1) {
                // A position may be missing from a damaged table, but a value that is found must
                // still be its own.
                EXPECT_EQ(value, static_cast<int32_t>(100 + i));
                ++found;
            }
        }
        EXPECT_EQ(found, c.found);
    }
    // A key size smaller than the start position's key: it cannot match.
    TempFile small("base.rb0", IndexBytes(positions, 8));
    CPositionIndexFile index;
    index.Open(small.Path());
    EXPECT_EQ(index.Find(CPosition()), -1);

    // A file that cannot be opened is an error, unlike a damaged one, which opens with fewer
    // records or none.
    EXPECT_THROW(index.Open(L"/nonexistent/talvorn/base.rb0"), CFileException);
}

} // namespace

} // namespace talvorn
