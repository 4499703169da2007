#pragma once
// Writes the three files of a position index from the sorted records of a
// family's games: the key table ("rb0": header, stamp, the keys reached
// within the plies with their values in key order), the chains ("rb1") and
// the slot table ("rb2"). The records arrive one at a time, and every file
// is written front to back through a buffer, so memory does not grow with
// the family. A key's value is its place in the key table; its games are
// stored inline in its slot pair when there are one or two (and they fit),
// else as a chain of full blocks.

#include "databases/native/PositionIndexStamp.h"
#include "databases/native/PositionRecordSort.h"
#include "platform/File.h"

#include <cstdint>
#include <vector>

namespace talvorn {

// A file written front to back through a buffer; the position may be set
// back to drop what was written after it.
class CBufferedFileWriter {
public:
    // Writes from `start` on.
    explicit CBufferedFileWriter(CFile& file, uint64_t start = 0, size_t bufferBytes = size_t{1} << 20);
    void Write(const void* bytes, size_t count);
    void WriteU32(uint32_t value, bool bigEndian);
    uint64_t Position() const { return m_start + m_buffer.size(); }
    void Rewind(uint64_t position);
    // Writes the buffer and cuts the file at the position.
    void Finish();

private:
    void Flush();

    CFile& m_file;
    size_t m_bufferBytes;
    uint64_t m_start = 0; // file offset of the buffer's first byte
    std::vector<uint8_t> m_buffer;
};

struct PositionIndexFileCounts {
    int positions = 0;
    int chains = 0;
};

class CPositionIndexWriter {
public:
    // The files are open, empty, for writing; keySize is the length of the
    // longest key reached within the plies (at least 1).
    CPositionIndexWriter(CFile& keys, CFile& chains, CFile& slots, size_t keySize);

    // The records in order: each key with its games ascending.
    void Add(const PositionRecord& record);
    // Ends the files (the stamp goes into the key table's header; its games
    // also into the word the lookup does not read). Flushes nothing to the
    // device.
    PositionIndexFileCounts Finish(const PositionIndexStamp& stamp);

private:
    void EndKey();
    void AddGame(int game);
    void WriteBlock(bool last);
    void WriteSlot();

    CFile& m_keysFile;
    CBufferedFileWriter m_keys;
    CBufferedFileWriter m_chains;
    CBufferedFileWriter m_slots;
    size_t m_keySize;
    PositionIndexFileCounts m_counts;

    // The key being gathered.
    bool m_open = false;
    PositionRecord m_key;
    bool m_within = false;
    int m_games = 0;
    int m_firstGames[2] = {};
    int m_lastGame = -1;
    int32_t m_firstBlock = -1;
    int32_t m_blocks = 0;         // blocks in the chain file
    std::vector<int32_t> m_block; // the entries of the block being filled
    // The slot being filled: five (first, last) pairs.
    int32_t m_slot[10];
    int64_t m_slotNumber = 0;
};

} // namespace talvorn
