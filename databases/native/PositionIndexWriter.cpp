/*
 * Builds the three index files in one pass over records sorted by key and game. Add gathers the
 * games of one key; the first record of another key, or Finish, closes it through EndKey, which
 * gives it a value and a slot pair or drops it. Chain blocks may be written before it is known
 * whether the key counts, so the chain writer can be set back. The key table's head is written at
 * the very end, when the counts are known.
 */
#include "databases/native/PositionIndexWriter.h"

#include "databases/native/BigEndianBytes.h"
#include "databases/native/BlockFile.h"

#include <algorithm>
#include <cstring>

namespace talvorn {

CBufferedFileWriter::CBufferedFileWriter(CFile& file, uint64_t start, size_t bufferBytes)
    : m_file(file), m_bufferBytes(bufferBytes), m_start(start)
{
    m_buffer.reserve(bufferBytes);
}

void CBufferedFileWriter::Flush()
{
    if (m_buffer.empty()) return;
    // Seeks each time, so the writer does not rely on where the file position was left, and a
    // Rewind takes effect with the next flush.
    m_file.Seek(static_cast<int64_t>(m_start), SeekFrom::Begin);
    m_file.Write(m_buffer.data(), m_buffer.size());
    m_start += m_buffer.size();
    m_buffer.clear();
}

void CBufferedFileWriter::Write(const void* bytes, size_t count)
{
    const auto* from = static_cast<const uint8_t*>(bytes);
    m_buffer.insert(m_buffer.end(), from, from + count);
    if (m_buffer.size() >= m_bufferBytes) Flush();
}

void CBufferedFileWriter::WriteU32(uint32_t value, bool bigEndian)
{
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
    Write(bytes, sizeof bytes);
}

void CBufferedFileWriter::Rewind(uint64_t position)
{
    // Still in the buffer: only its tail is dropped. A position beyond the end changes nothing, as
    // the buffer is never grown here.
    if (position >= m_start) {
        m_buffer.resize(static_cast<size_t>(std::min<uint64_t>(position - m_start, m_buffer.size())));
        return;
    }
    // Already written: later writes go over it, and Finish cuts the rest.
    m_buffer.clear();
    m_start = position;
}

void CBufferedFileWriter::Finish()
{
    Flush();
    // After a Rewind the file may be longer than what counts; the rest would otherwise stay behind
    // as stale blocks.
    if (m_file.GetLength() != m_start) m_file.SetLength(m_start);
}

CPositionIndexWriter::CPositionIndexWriter(CFile& keys, CFile& chains, CFile& slots, size_t keySize)
    : m_keysFile(keys), m_keys(keys), m_chains(chains), m_slots(slots),
      m_keySize(std::clamp<size_t>(keySize, 1, PositionRecord::kKeyBytes))
{
    // The key table's header and stamp are written last, over these.
    const std::vector<uint8_t> head(kStampedFirstRecord, 0);
    m_keys.Write(head.data(), head.size());
    for (CBufferedFileWriter* blockFile : {&m_chains, &m_slots}) {
        blockFile->WriteU32(blockFile == &m_chains ? kChainBlockSize : kSlotBlockSize, false);
        blockFile->WriteU32(static_cast<uint32_t>(-1), false);
        blockFile->WriteU32(static_cast<uint32_t>(-1), false);
    }
    // Pairs that no key fills go out as -1, which reads as an empty list.
    std::fill(std::begin(m_slot), std::end(m_slot), -1);
    m_block.reserve(kChainEntries);
}

void CPositionIndexWriter::Add(const PositionRecord& record)
{
    if (m_open && !m_key.SameKey(record)) EndKey();
    if (!m_open) {
        m_open = true;
        m_key = record;
        m_within = false;
        m_games = 0;
        m_lastGame = -1;
        m_firstBlock = -1;
        m_block.clear();
    }
    // One record within the plies is enough to make the position a key, whichever game it comes
    // from.
    m_within = m_within || (record.Flags() & PositionRecord::kWithinPlies) != 0;
    if (record.Game() != m_lastGame) AddGame(record.Game());
}

void CPositionIndexWriter::AddGame(int game)
{
    m_lastGame = game;
    // One or two games may go inline; the third starts a chain of them all.
    if (m_games < 2) m_firstGames[m_games] = game;
    ++m_games;
    if (m_games < 3) return;
    // With games 4, 9 and 12, the first two wait in m_firstGames; at 12 the block starts as 5 and
    // 10, and 13 follows below. No block is written yet, only its number noted.
    if (m_games == 3) {
        m_firstBlock = m_blocks;
        m_block.assign({m_firstGames[0] + 1, m_firstGames[1] + 1});
    }
    // A full block is written only when a further game arrives, so the block left for EndKey is
    // never empty and is the one to end the chain.
    if (m_block.size() == static_cast<size_t>(kChainEntries)) WriteBlock(false);
    m_block.push_back(game + 1);
}

void CPositionIndexWriter::WriteBlock(bool last)
{
    // The next block is simply the following one, because the blocks of one chain are written
    // without any other chain's in between.
    m_chains.WriteU32(static_cast<uint32_t>(last ? -1 : m_blocks + 1), false);
    m_chains.WriteU32(0, false);
    m_chains.WriteU32(static_cast<uint32_t>(m_block.size()), false);
    for (size_t i = 0; i < static_cast<size_t>(kChainEntries); ++i)
        m_chains.WriteU32(static_cast<uint32_t>(i < m_block.size() ? m_block[i] : 0), false);
    ++m_blocks;
    m_block.clear();
}

void CPositionIndexWriter::WriteSlot()
{
    for (int32_t& value : m_slot) {
        m_slots.WriteU32(static_cast<uint32_t>(value), false);
        value = -1;
    }
}

void CPositionIndexWriter::EndKey()
{
    m_open = false;
    // Games ascend, so the last is the highest and alone decides whether the numbers fit beside
    // the inline flag.
    const bool chained = m_games >= 3 || (m_games > 0 && m_lastGame + 1 >= kInlineGame);
    if (!m_within) {
        // Reached only beyond the plies: not a key, and its chain goes.
        if (m_firstBlock >= 0) {
            // If the chain began at block 40 and two blocks were written, the count goes from 42
            // back to 40, and the next chain writes over them.
            m_blocks = m_firstBlock;
            m_chains.Rewind(12 + uint64_t{kChainBlockSize} * static_cast<uint64_t>(m_blocks));
        }
        return;
    }
    const int64_t value = m_counts.positions++;
    m_keys.Write(m_key.Key(), m_keySize);
    m_keys.WriteU32(static_cast<uint32_t>(value), true);
    // Values run on without gaps, so no slot is ever skipped. With five pairs to a slot, value 5
    // sends slot 0 out and starts slot 1.
    if (value / kSlotPairs != m_slotNumber) {
        WriteSlot();
        m_slotNumber = value / kSlotPairs;
    }
    int32_t* pair = m_slot + 2 * kPositionPairOfValue[value % kSlotPairs];
    if (!chained) {
        pair[0] = (m_firstGames[0] + 1) | kInlineGame;
        pair[1] = m_games == 2 ? m_firstGames[1] + 1 : -1;
        return;
    }
    if (m_games < 3) {
        // Games beyond the inline numbers' range: a chain after all.
        m_firstBlock = m_blocks;
        m_block.clear();
        for (int i = 0; i < m_games; ++i)
            m_block.push_back(m_firstGames[i] + 1);
    }
    ++m_counts.chains;
    WriteBlock(true);
    pair[0] = m_firstBlock;
    // WriteBlock has already counted the block, so the last one is one less than the count.
    pair[1] = m_blocks - 1;
}

PositionIndexFileCounts CPositionIndexWriter::Finish(const PositionIndexStamp& stamp)
{
    if (m_open) EndKey();
    // The slot of the last key is still waiting in memory, full or not; without any key there is
    // no slot to write.
    if (m_counts.positions > 0) WriteSlot();
    m_keys.Finish();
    m_chains.Finish();
    m_slots.Finish();
    uint8_t head[kStampedFirstRecord] = {};
    PutBigEndian(head, kStampedFirstRecord, 4);
    PutBigEndian(head + 4, stamp.games, 4);
    PutBigEndian(head + 8, static_cast<uint32_t>(m_counts.positions), 4);
    PutBigEndian(head + 12, static_cast<uint32_t>(m_keySize), 4);
    EncodePositionStamp(stamp, head + kPositionStampOffset);
    // Up to here the head is all zeros, which ReadPositionStamp takes for no stamp, so a table
    // left unfinished does not pass for a stamped one.
    m_keysFile.SeekToBegin();
    m_keysFile.Write(head, sizeof head);
    return m_counts;
}

} // namespace talvorn
