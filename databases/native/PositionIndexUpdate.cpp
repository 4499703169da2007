/*
 * Extends an index in place. The new games are replayed on several threads and their positions
 * sorted by key, then the sorted records and the key table are walked side by side, much like a
 * merge. Games found for known keys gather into batches, and each batch is journaled before its
 * slots and chains are written. A journal has to be set before AddGames to cover its writes, and
 * Commit comes last, since its stamp vouches for what the lists already hold.
 */
#include "databases/native/PositionIndexUpdate.h"

#include "core/util/BinaryStream.h"
#include "databases/native/BigEndianBytes.h"
#include "databases/native/NativeGameScan.h"
#include "databases/native/PositionIndexParts.h"
#include "databases/native/PositionRecordSort.h"
#include "platform/SideFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr size_t kSortMemory = size_t{24} << 20;
// Lists applied at once: their slots and blocks are journaled together.
constexpr size_t kBatchValues = 8192;
// The limits are tested only when a new key begins, so a single key with very many games can carry
// a batch beyond this.
constexpr size_t kBatchGames = size_t{1} << 20;
// Records of the key table read at once where keys lie close together.
constexpr uint64_t kWindowRecords = 128;

// The sign is tested first because an empty pair holds -1, which has the inline bit set like all
// others.
bool IsInline(const SlotPair& pair) { return pair.first > 0 && (pair.first & kInlineGame) != 0; }

// Reads at an offset without moving the file position. Bytes beyond the end of the file come back
// as zeros, and the caller is not told of a short read.
void ReadAt(CFile& file, uint64_t offset, uint8_t* out, size_t count)
{
    std::memset(out, 0, count);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(file.Descriptor(), out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) CFileException::ThrowErrno(errno, file.GetFilePath());
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
}

// Now, as the time the file was last written: a writer that updates the
// files in place leaves each of them no older than the games it describes.
void Touch(CFile& file)
{
    if (::futimens(file.Descriptor(), nullptr) != 0) CFileException::ThrowErrno(errno, file.GetFilePath());
}

} // namespace

CPositionIndexUpdate::CPositionIndexUpdate(const std::wstring& keys, const std::wstring& chains,
                                           const std::wstring& slots)
{
    int error = 0;
    if (!m_keys.TryOpen(keys, CFile::modeReadWrite | CFile::modeNoFollow, &error)) {
        if (error == ELOOP) throw CSideFileRefusedException(keys, CSideFileRefusedException::Reason::SymbolicLink);
        CFileException::ThrowErrno(error, keys);
    }
    uint8_t head[16] = {};
    ReadAt(m_keys, 0, head, sizeof head);
    m_firstRecord = GetBigEndian(head, 4);
    m_keySize = GetBigEndian(head + 12, 4);
    // Record buffers are sized from this, and keys of kKeyBytes bytes are compared over this
    // length, so a larger value would read past the end of a key.
    if (m_keySize == 0 || m_keySize > PositionRecord::kKeyBytes)
        throw CDamagedFileException(keys, L"the key size of the position index is not one this program writes");
    const uint64_t length = m_keys.GetLength();
    // The count in the header is held to the whole records that fit in the file. With 20-byte keys
    // a record takes 24 bytes, so 250 bytes after the head give room for 10 records, whatever the
    // header says.
    const uint64_t room = length > m_firstRecord ? (length - m_firstRecord) / (m_keySize + 4) : 0;
    m_records = std::min<uint64_t>(GetBigEndian(head + 8, 4), room);
    m_chains.Open(chains, false, false);
    m_slots.Open(slots, false, false);
}

CPositionIndexUpdate::~CPositionIndexUpdate() = default;

void CPositionIndexUpdate::ReadKeyRecord(uint64_t index, uint8_t* record)
{
    const size_t size = m_keySize + 4;
    if (index >= m_windowFirst && index < m_windowFirst + m_windowCount) {
        std::memcpy(record, m_window.data() + (index - m_windowFirst) * size, size);
        return;
    }
    ReadAt(m_keys, m_firstRecord + index * size, record, size);
}

// Finds the lower bound of the key from m_next on. Since m_next only moves forward within a run, a
// key asked out of order would be missed, not found late.
int32_t CPositionIndexUpdate::FindValue(const uint8_t* key)
{
    if ((key[0] & 0x1F) > m_keySize) return -1; // longer than any key of the table
    const size_t size = m_keySize + 4;
    std::vector<uint8_t> record(size);
    const auto below = [&](uint64_t index) {
        ReadKeyRecord(index, record.data());
        return std::memcmp(record.data(), key, m_keySize) < 0;
    };
    // The first record not below the key, at or after m_next: galloping
    // out from m_next to a stretch that holds it, then bisecting that.
    uint64_t low = m_next;
    uint64_t high = m_records;
    // From m_next = 100 the probes are 100, 102, 106, 114. If 114 is the first not below the key,
    // the bisection has only 107 to 114 left. Near keys thus cost few reads, and far ones still a
    // logarithmic number.
    for (uint64_t step = 1; low < high; step *= 2) {
        const uint64_t probe = low + step - 1;
        if (probe >= high) break;
        if (!below(probe)) {
            high = probe;
            break;
        }
        low = probe + 1;
    }
    // Once the stretch is short enough, one read fetches it along with the records after it, up to
    // 128 in all. As keys ascend, the next ones can often be answered from the same window.
    if (high > low && high - low <= kWindowRecords && (low < m_windowFirst || high > m_windowFirst + m_windowCount)) {
        m_windowFirst = low;
        m_windowCount = std::min(kWindowRecords, m_records - low);
        m_window.resize(static_cast<size_t>(m_windowCount) * size);
        ReadAt(m_keys, m_firstRecord + low * size, m_window.data(), m_window.size());
    }
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (below(middle))
            low = middle + 1;
        else
            high = middle;
    }
    // Kept on a miss too: the next key is greater, so it cannot lie before this record. On a hit
    // the record itself is passed as well, since the table holds each key once.
    m_next = low;
    if (low >= m_records) return -1;
    ReadKeyRecord(low, record.data());
    if (std::memcmp(record.data(), key, m_keySize) != 0) return -1;
    m_next = low + 1;
    return static_cast<int32_t>(GetBigEndian(record.data() + m_keySize, 4));
}

void CPositionIndexUpdate::Apply(const std::vector<std::pair<int32_t, std::vector<int>>>& lists)
{
    // The whole batch is journaled before its first write, so one Sync serves all its lists. Were
    // keeping and writing mixed, a block could be changed before its old content was secured.
    if (m_journal != nullptr) {
        for (const auto& [value, games] : lists) {
            const int slot = value / kSlotPairs;
            const SlotPair pair = m_slots.ReadSlotPair(slot, kPositionPairOfValue[value % kSlotPairs]);
            // Blocks start after a header of three 32-bit words, hence the 12. The whole slot
            // block is kept, as a slot pair is only a part of it.
            m_journal->Keep(CPositionIndexJournal::kSlots, 12 + uint64_t{kSlotBlockSize} * static_cast<uint64_t>(slot),
                            kSlotBlockSize);
            // In an inline pair `last` is a game, not a block, so there is no chain block to keep.
            // For a chain it is the last block, where appending goes on.
            if (!IsInline(pair) && pair.last >= 0)
                m_journal->Keep(CPositionIndexJournal::kChains,
                                12 + uint64_t{kChainBlockSize} * static_cast<uint64_t>(pair.last), kChainBlockSize);
        }
        m_journal->Sync();
    }
    std::vector<int> all;
    for (const auto& [value, games] : lists) {
        const int slot = value / kSlotPairs;
        const int kind = kPositionPairOfValue[value % kSlotPairs];
        const SlotPair pair = m_slots.ReadSlotPair(slot, kind);
        SlotPair updated;
        // Inline games are stored plus one, the first with the flag bit. Games 4 and 9 are held as
        // 5 with the flag and 10; adding game 12 makes three, so 4, 9 and 12 move to a new chain.
        if (IsInline(pair) || pair.first < 0) {
            all.clear();
            if (IsInline(pair)) {
                all.push_back((pair.first & ~kInlineGame) - 1);
                if (pair.last > 0) all.push_back(pair.last - 1);
            }
            for (const int game : games)
                if (all.empty() || game > all.back()) all.push_back(game);
            // At least one game is listed here, because AddGames opens a list only to put a game
            // in it at once. A number that would reach the flag bit cannot be held inline and goes
            // to a chain even when alone.
            if (all.size() <= 2 && all.back() + 1 < kInlineGame)
                updated = {(all[0] + 1) | kInlineGame, all.size() == 2 ? all[1] + 1 : -1};
            else
                updated = m_chains.AppendToChain(SlotPair(), all.data(), static_cast<int>(all.size()));
        } else {
            // Nothing is compared with the chain's last game here: the new games must have higher
            // numbers than those already listed.
            updated = m_chains.AppendToChain(pair, games.data(), static_cast<int>(games.size()));
        }
        if (updated != pair) m_slots.WriteSlotPair(slot, kind, updated);
    }
}

uint64_t CPositionIndexUpdate::AddGames(const std::wstring& headerPath, int begin, int end, int threads)
{
    if (end <= begin) return 0;
    // Each call sorts its records anew and starts again from the lowest key.
    m_next = 0;
    threads = PositionIndexThreads(end - begin, threads);
    CPositionRecordSort sort(m_keys.GetFilePath(), kSortMemory, threads);
    std::vector<uint64_t> sums(static_cast<size_t>(threads), 0);
    // Every part has its own scan, record buffer, sum and share of the sort, so the threads need
    // no lock here. InParts joins them all before the first sorted record is taken.
    InParts(begin, end, threads, [&](int part, int from, int to) {
        CNativeGameScan scan(headerPath);
        std::vector<PositionRecord> records;
        sums[static_cast<size_t>(part)] = scan.Scan(from, to, [&](int number, const CGame& game) {
            records.clear();
            // The plies are 0 because the flag they set is not looked at: the key set is fixed,
            // and a game is listed however late it reaches the position.
            CollectGameRecords(game, number, 0, records);
            for (const PositionRecord& record : records)
                sort.Add(part, record);
        });
        sort.Finish(part);
    });
    std::vector<std::pair<int32_t, std::vector<int>>> lists;
    size_t listed = 0;
    PositionRecord record;
    PositionRecord key;
    bool started = false;
    int32_t value = -1;
    while (sort.Next(record)) {
        // A key is looked up once, at its first record, and a batch is cut only here, between
        // keys, so that all new games of a key reach its list in one go.
        if (!started || !key.SameKey(record)) {
            started = true;
            key = record;
            if (lists.size() >= kBatchValues || listed >= kBatchGames) {
                Apply(lists);
                lists.clear();
                listed = 0;
            }
            value = FindValue(record.Key());
            if (value >= 0) lists.emplace_back(value, std::vector<int>());
        }
        if (value < 0) continue;
        std::vector<int>& games = lists.back().second;
        if (games.empty() || games.back() != record.Game()) {
            games.push_back(record.Game());
            ++listed;
        }
    }
    Apply(lists);
    // Unsigned addition wraps and does not depend on order, so the sum is the same for any number
    // of threads.
    uint64_t sum = 0;
    for (const uint64_t part : sums)
        sum += part;
    return sum;
}

void CPositionIndexUpdate::Commit(const PositionIndexStamp& stamp)
{
    // The lists must be on the device before the stamp is written; otherwise a stop in between
    // could leave a stamp that claims games the lists lack.
    for (CBlockFile* file : {&m_chains, &m_slots}) {
        file->GetFile().Flush();
        Touch(file->GetFile());
    }
    uint8_t head[kStampedFirstRecord] = {};
    ReadAt(m_keys, 0, head, sizeof head);
    uint8_t old[kStampedFirstRecord];
    std::memcpy(old, head, sizeof old);
    // The word at 0 and those at 8 and 12 (start of the records, their count, key size) keep their
    // values, as no key is added.
    PutBigEndian(head + 4, stamp.games, 4);
    EncodePositionStamp(stamp, head + kPositionStampOffset);
    // Set before the first write, so that a failure at any point below leaves it set unless the
    // old head was written back and flushed.
    m_keyHeadUnknown = true;
    try {
        m_keys.Seek(4, SeekFrom::Begin);
        m_keys.Write(head + 4, sizeof head - 4);
        m_keys.Flush();
    } catch (...) {
        // The chains and slots go back to their old state: so does the
        // stamp, as far as the device still takes writes.
        try {
            m_keys.Seek(4, SeekFrom::Begin);
            m_keys.Write(old + 4, sizeof old - 4);
            m_keys.Flush();
            m_keyHeadUnknown = false;
        } catch (const CFileException&) {
            // the caller sets the index aside
        }
        // The first error is passed on, even when writing the old head back failed too.
        throw;
    }
    m_keyHeadUnknown = false;
}

} // namespace talvorn
