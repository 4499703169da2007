#pragma once
// The offset index beside a PGN file: word 0 holds the number of entries that
// follow (N + 1); entry k holds offset(k) + k + 1, where offset(k) is the
// byte where game k starts and offset(N) the end of the last game. All words
// are unsigned 32-bit big-endian. Game k occupies offset(k) .. offset(k+1)-1.
//
// When the index file can't be created or written the table lives in memory
// (UseMemory), so PGN files in read-only places still open.

#include "core/util/FileBase.h"
#include "platform/MemFile.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class COffsetTableFile : public CFileBase {
public:
    // Entries handled per read or write by the bulk operations.
    static constexpr int kBatch = 1024;
    // The largest offset an entry can carry together with its index.
    static constexpr uint64_t kMaxStoredValue = 0xFFFFFFFFu;

    // Reads N; an empty file first becomes the empty index (when writable).
    // A word 0 that can't be an entry count gives N = 0, which the database's
    // consistency check rejects.
    void Load() override;
    // A new file starts as the empty index.
    void InitNew() override { SetEntryCount(0); }
    // Switches to an empty table in memory; the file on disk is left alone.
    void UseMemory();
    bool InMemory() const { return m_pFile == &m_memory; }

    int GetGameCount() const { return m_count; }
    // Writes n + 1 into word 0 and cuts the file to (n + 2) * 4 bytes.
    void SetEntryCount(int n);
    uint32_t GetOffset(int k);
    // offset(k), and the length of game k in *length.
    uint32_t GetGameExtent(int k, uint32_t* length);
    // Offsets first .. min(first + max - 1, N) in one read; 0 when first > N.
    int ReadOffsets(int first, int max, uint32_t* out);
    // Stores entries first .. first + count - 1; entries beyond N grow N.
    void WriteOffsets(int first, int count, const uint32_t* offsets);
    // Drops game k: later entries move down by its length.
    void RemoveEntry(int k);
    // Game k's length becomes newLength: later entries move by the change.
    void ResizeEntry(int k, uint32_t newLength);

    // The file length the table's N asks for.
    uint64_t ExpectedLength() const { return (static_cast<uint64_t>(m_count) + 2) * 4; }

private:
    // Adds delta to the offsets of entries first .. N, in batches.
    void ShiftEntries(int first, int64_t delta);

    CMemFile m_memory;
    int m_count = 0;
};

} // namespace talvorn
