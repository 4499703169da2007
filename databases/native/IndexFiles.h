#pragma once
// Two per-game index files of the native database:
// - the game index ("krgi"): a u32 count, then each game's game data offset
//   as a u32, machine order;
// - the team index ("krj"): a 32-byte header block (version 1, record size 8,
//   count, machine order), then each game's White and Black team references
//   ("kre" slots, -1 none) as big-endian signed 32-bit numbers.

#include "databases/native/StreamFileBase.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace talvorn {

class CGameIndexFile : public CStreamFileBase {
public:
    void Load() override { ReadHeader(); }
    void InitNew() override;

    // A count beyond the entries in the file reads as the entries present.
    void ReadHeader();
    void WriteHeader();
    int GetCount() const { return m_count; }
    void SetCount(int count);

    // The offset of game n; false when n has no entry.
    bool ReadOffset(int number, uint32_t& offset);
    void WriteOffset(int number, uint32_t offset);
    // Up to n entries from first in one read; returns how many.
    int ReadEntries(std::vector<uint32_t>& entries, int first, int n);
    // Writes the entries from first on in one write, the count growing to
    // cover them.
    void WriteEntries(const std::vector<uint32_t>& entries, int first);
    // Adds delta to the entries of games first .. count - 1, in batches.
    void ShiftOffsets(int first, int64_t delta);

private:
    int m_count = 0;
};

struct TeamPair {
    int32_t white = -1;
    int32_t black = -1;
    bool operator==(const TeamPair&) const = default;
};

class CTeamIndexFile : public CStreamFileBase {
public:
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kRecordSize = 8;

    void Load() override { ReadHeader(); }
    void InitNew() override;

    // Refuses a version or record size it does not know (CFileException,
    // invalidFile); a count beyond the records in the file reads as the
    // records present.
    void ReadHeader();
    void WriteHeader();
    int GetCount() const { return m_count; }

    // (-1, -1) for a game beyond the count.
    TeamPair Read(int number);
    // Extends the index first when number is beyond the count.
    void Write(int number, const TeamPair& pair);
    // Up to n pairs from first in one read.
    int ReadBatch(std::vector<TeamPair>& pairs, int first, int n);
    // Removes the records of the games (ascending numbers).
    void DeleteRecords(std::span<const int> numbers);
    // Grows the index to newCount records of (-1, -1).
    void Extend(int newCount);

private:
    int m_count = 0;
};

} // namespace talvorn
