/*
 * Collects encoded entries in memory and lays them out as the three files of a book. AddPosition
 * normalises and hands over to AddNormalisedPosition, which appends an entry's finished bytes to
 * m_bytes and notes their offset, length and hash in m_entries. Write works from these two: it
 * drops replaced entries, spreads the rest over hash slots, sends the entries of a slot too full
 * for one page down to the next level, and then writes pages, index and bitmap. No file is touched
 * before Write, which leaves the collected entries unchanged.
 */
#include "databases/books/PagedBookWriter.h"

#include "core/binary/PieceIndexBoard.h"
#include "core/util/PathHelpers.h"
#include "databases/books/PagedBookFormat.h"
#include "databases/native/PositionKey.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <stdexcept>

namespace talvorn {

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Values outside 0 to 8388607 are clamped, so the top bit of the three bytes stays clear and a
// signed reading gives the same number.
void Append24(std::vector<uint8_t>& out, int64_t value)
{
    const uint32_t v = static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 0x7FFFFF));
    out.insert(out.end(), {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}

void Append32(std::vector<uint8_t>& out, uint32_t v)
{
    out.insert(out.end(),
               {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                static_cast<uint8_t>(v)});
}

// A rated-games count with its rating sum in 24 and 32 signed bits: a sum
// that does not fit is halved with its count, which keeps the average.
void AppendRatings(std::vector<uint8_t>& out, int64_t games, int64_t sum)
{
    games = std::clamp<int64_t>(games, 0, 0x7FFFFF);
    sum = std::max<int64_t>(sum, 0);
    // For example, 1000000 games with a sum of 2500000000 are stored as 500000 games and
    // 1250000000, still 2500 on average. Odd values round down.
    while (sum > INT32_MAX) {
        sum /= 2;
        games /= 2;
    }
    Append24(out, games);
    Append32(out, static_cast<uint32_t>(sum));
}

// Appends exactly kPagedStatisticsSize bytes: four counts of 3 bytes, 4 zero bytes and two rating
// pairs of 7 bytes make 30. The field carries no length byte, so a change here must also change
// that constant, which Write puts into the descriptor.
void AppendStatistics(std::vector<uint8_t>& out, const CBookStatistics& s)
{
    // The game count includes games without a known result.
    Append24(out, std::max(s.m_storedGames, s.m_scoredGames));
    Append24(out, s.m_whiteWins);
    Append24(out, s.m_blackWins);
    Append24(out, s.m_draws);
    Append32(out, 0);
    AppendRatings(out, s.m_ratedWhiteGames, s.m_whiteRatingSum);
    AppendRatings(out, s.m_ratedBlackGames, s.m_blackRatingSum);
}

CBookStatistics ExchangedSides(const CBookStatistics& statistics)
{
    CBookStatistics exchanged = statistics;
    exchanged.SetResults(statistics.m_whiteWins, statistics.m_draws, statistics.m_blackWins);
    // Count and sum change sides together, so each average stays that of the same players.
    std::swap(exchanged.m_ratedWhiteGames, exchanged.m_ratedBlackGames);
    std::swap(exchanged.m_whiteRatingSum, exchanged.m_blackRatingSum);
    return exchanged;
}

void WriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    ReplaceFileAtomically(path, [&](CFile& file) { file.Write(bytes.data(), bytes.size()); });
}

} // namespace

// A page size of 0 is kept as it is and makes Write derive one from the amount of data; other
// sizes are brought into the permitted range.
CPagedBookWriter::CPagedBookWriter(uint16_t pageSize)
    : m_pageSize(pageSize == 0 ? 0 : std::clamp<uint16_t>(pageSize, kMinimumPageSize, kMaximumPageSize))
{ }

bool CPagedBookWriter::AddPosition(const PositionSetup& position, const CBookStatistics& statistics,
                                   const std::vector<PagedBookWriterMove>& moves, std::array<uint8_t, 2> marks)
{
    PositionSetup normalised = position;
    const int flags = NormalisePagedBookPosition(normalised);
    std::vector<PagedBookWriterMove> normalisedMoves = moves;
    // The moves need the flags of this very position, because their bytes are encoded against the
    // normalised board.
    for (PagedBookWriterMove& move : normalisedMoves)
        move.m_move = NormalisePagedBookMove(move.m_move, flags);
    return AddNormalisedPosition(normalised, (flags & kPagedColoursSwapped) ? ExchangedSides(statistics) : statistics,
                                 normalisedMoves, marks);
}

// Takes the position as already normalised and does not check it. The fields are appended in the
// order key, moves, statistics, marks, which must match the descriptors in Write.
bool CPagedBookWriter::AddNormalisedPosition(const PositionSetup& normalised, const CBookStatistics& statistics,
                                             const std::vector<PagedBookWriterMove>& moves,
                                             std::array<uint8_t, 2> marks)
{
    uint8_t key[kMaxPositionKeyLength];
    const size_t keyLength = EncodeBookPositionKey(
        PositionKeySource{normalised.board, 0, normalised.castling, normalised.enPassantFile}, key, sizeof key);
    // Leaving before anything is appended keeps m_entries and m_bytes in step.
    if (keyLength == 0) return false;

    Entry& entry = m_entries.emplace_back();
    entry.m_hash = PagedBookPageHash(key, keyLength);
    // An offset, not a pointer, because m_bytes moves in memory as it grows.
    entry.m_offset = m_bytes.size();
    entry.m_keyLength = static_cast<uint8_t>(keyLength);
    m_bytes.insert(m_bytes.end(), key, key + keyLength);

    CPieceIndexBoard board;
    board.SetPosition(normalised.board, kScanUpward);
    // The length byte counts itself, so it starts at 1 and grows by 2 with each move stored.
    const size_t lengthByte = m_bytes.size();
    m_bytes.push_back(1);
    for (const PagedBookWriterMove& move : moves) {
        // With 127 moves the length byte stands at 255; another move would wrap it to 1.
        if (m_bytes[lengthByte] / 2 == kPagedMaxMoves) break;
        const uint8_t code = move.m_move.promotion ? kMoveByteEscape : board.EncodeMove(move.m_move);
        // A move without a usable piece code is left out, and the entry keeps its other moves.
        if (code == kMoveByteNull || code > kMoveByteLastPiece) continue;
        // The inverse table is used here so that looking the stored byte up in
        // kPagedMovePermutation yields the code again.
        m_bytes.push_back(kPagedMoveInverse[code]);
        // The class takes the upper three bits and the symbol the lower five: class 2 with symbol
        // 3 gives 67. Larger values lose their high bits.
        m_bytes.push_back(static_cast<uint8_t>((move.m_class & 7) << 5 | (move.m_symbol & 31)));
        m_bytes[lengthByte] = static_cast<uint8_t>(m_bytes[lengthByte] + 2);
    }
    AppendStatistics(m_bytes, statistics);
    m_bytes.insert(m_bytes.end(), marks.begin(), marks.end());
    entry.m_length = static_cast<uint16_t>(m_bytes.size() - entry.m_offset);
    return true;
}

// A position added again replaces its earlier entry; nothing is merged. The result is in key
// order, and its pointers hold only until the next entry is added.
std::vector<const CPagedBookWriter::Entry*> CPagedBookWriter::LastEntryOfEachPosition() const
{
    std::vector<const Entry*> entries;
    entries.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        entries.push_back(&entry);
    const auto key = [&](const Entry* entry) {
        return std::string_view(reinterpret_cast<const char*>(&m_bytes[entry->m_offset]), entry->m_keyLength);
    };
    // Stable, so that of several entries of one position the last added ends a run.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry* a, const Entry* b) { return key(a) < key(b); });
    std::vector<const Entry*> kept;
    kept.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (i + 1 == entries.size() || key(entries[i]) != key(entries[i + 1])) kept.push_back(entries[i]);
    return kept;
}

// Counts distinct positions, not the entries added, and sorts all entries anew on each call.
size_t CPagedBookWriter::GetPositionCount() const { return LastEntryOfEachPosition().size(); }

void CPagedBookWriter::Write(const std::wstring& vtgPath) const
{
    // Only entries whose hashes agree in every bit searched so far share a
    // slot this deep; the slot arrays would outgrow any file.
    constexpr int kDeepestLevel = 26;
    std::vector<const Entry*> pending = LastEntryOfEachPosition();
    size_t totalBytes = 0;
    for (const Entry* entry : pending)
        totalBytes += entry->m_length;
    // The first level has enough slots for pages of the largest size filled
    // to 70 %; without a size given, pages then shrink to about 75 % full.
    int level = 0;
    while (level < kDeepestLevel &&
           (uint64_t{1} << level) * (kMaximumPageSize - kPagedPageHeaderSize) * 7 / 10 < totalBytes)
        ++level;
    // For 6000 entry bytes at level 0 this gives 8000 + 4 bytes, before the limits are applied.
    const size_t pageSize = m_pageSize != 0
        ? m_pageSize
        : std::clamp<size_t>(totalBytes * 4 / 3 / (size_t{1} << level) + kPagedPageHeaderSize, kMinimumPageSize,
                             kMaximumPageSize);
    const size_t capacity = pageSize - kPagedPageHeaderSize;
    // First slot of the starting level, and the origin of the index file: level 3 starts at slot
    // 7.
    const uint32_t lower = (uint32_t{1} << level) - 1;

    // Each level: the entries in slot order, then one page per slot whose
    // entries fit it; the others are marked and go on to the next level.
    struct Placed {
        uint32_t m_slot;
        const Entry* m_entry;
    };
    std::vector<std::pair<uint32_t, size_t>> pageRuns; // slot, first index into placed entries
    std::vector<const Entry*> placedEntries;
    std::vector<uint32_t> overflowed;
    std::vector<Placed> slots;
    // Without any entries the loop never runs, and the index still gets one slot, which names the
    // empty page.
    uint32_t upper = lower + 1;
    for (; !pending.empty(); ++level) {
        // Thrown before any file is written, so an existing book stays as it was.
        if (level > kDeepestLevel) throw std::runtime_error("book entries do not fit their pages");
        // One past the last slot of this level: 15 for level 3, whose slots are 7 to 14.
        upper = (uint32_t{1} << level) * 2 - 1;
        slots.clear();
        // Each level looks at one more bit of the hash, so a full slot splits in two. Hash 5 falls
        // into slot 2 at level 1, slot 4 at level 2 and slot 12 at level 3.
        for (const Entry* entry : pending)
            slots.push_back({PagedBookSlot(entry->m_hash, level), entry});
        std::stable_sort(slots.begin(), slots.end(),
                         [](const Placed& a, const Placed& b) { return a.m_slot < b.m_slot; });
        pending.clear();
        for (size_t first = 0; first < slots.size();) {
            size_t last = first;
            size_t used = 0;
            while (last < slots.size() && slots[last].m_slot == slots[first].m_slot)
                used += slots[last++].m_entry->m_length;
            // A slot is placed or passed on as a whole, so its overflow bit speaks for all its
            // entries.
            if (used > capacity) {
                overflowed.push_back(slots[first].m_slot);
                for (size_t i = first; i < last; ++i)
                    pending.push_back(slots[i].m_entry);
            } else {
                // Recorded before the entries are appended, so the size is the index of the run's
                // first entry; the next run's start later serves as its end.
                pageRuns.emplace_back(slots[first].m_slot, placedEntries.size());
                for (size_t i = first; i < last; ++i)
                    placedEntries.push_back(slots[i].m_entry);
            }
            first = last;
        }
    }

    constexpr size_t kPageOffset = 4096;
    // Page 0 stays empty: every slot without entries names it.
    std::vector<uint8_t> file(kPageOffset + (pageRuns.size() + 1) * pageSize, 0);
    // Bytes 2 and 10 are the header words 1 and 5 that CBookPageFile reads as page offset and page
    // size.
    Put16(file, 2, kPageOffset);
    Put16(file, 10, static_cast<uint32_t>(pageSize));
    const std::array<std::array<uint16_t, 2>, 4> descriptors = {{{kPagedFieldKey, kPagedVariableField},
                                                                 {kPagedFieldMoves, kPagedVariableField},
                                                                 {kPagedFieldStatistics, kPagedStatisticsSize},
                                                                 {kPagedFieldMarks, kPagedMarksSize}}};
    Put16(file, kPagedDescriptorCountOffset, static_cast<uint32_t>(descriptors.size()));
    for (size_t i = 0; i < descriptors.size(); ++i) {
        Put16(file, kPagedDescriptorsOffset + 4 * i, descriptors[i][0]);
        Put16(file, kPagedDescriptorsOffset + 4 * i + 2, descriptors[i][1]);
    }
    // Gives page 0 a valid header: no entries, ending right after the header itself.
    Put16(file, kPageOffset + 2, kPagedPageHeaderSize);

    constexpr size_t kTableOffset = 16;
    // One 4-byte page number per slot from lower up to, but not including, upper. Slots left at
    // zero, overflowed ones among them, name page 0.
    std::vector<uint8_t> index(kTableOffset + size_t{upper - lower} * 4, 0);
    Put16(index, 0, kTableOffset);
    Put32(index, 8, lower);
    for (size_t run = 0; run < pageRuns.size(); ++run) {
        const size_t start = kPageOffset + (run + 1) * pageSize;
        const size_t end = run + 1 < pageRuns.size() ? pageRuns[run + 1].second : placedEntries.size();
        size_t offset = start + kPagedPageHeaderSize;
        for (size_t i = pageRuns[run].second; i < end; ++i) {
            const Entry& entry = *placedEntries[i];
            std::copy_n(m_bytes.begin() + static_cast<ptrdiff_t>(entry.m_offset), entry.m_length,
                        file.begin() + static_cast<ptrdiff_t>(offset));
            offset += entry.m_length;
        }
        Put16(file, start, static_cast<uint32_t>(end - pageRuns[run].second));
        Put16(file, start + 2, static_cast<uint32_t>(offset - start));
        // Page numbers are one ahead of the run because of the empty page. With lower 7, a first
        // run in slot 9 writes page 1 at byte 24.
        Put32(index, kTableOffset + size_t{pageRuns[run].first - lower} * 4, static_cast<uint32_t>(run + 1));
    }
    WriteWholeFile(vtgPath, file);
    WriteWholeFile(ChangeFileExtension(vtgPath, L"vto"), index);

    // Unlike the index, the bitmap starts at slot 0, as IsOverflowed expects: slot 12 is bit 4 of
    // byte 17, after the 16 header bytes.
    std::vector<uint8_t> bitmap(kTableOffset + upper / 8 + 1, 0);
    Put16(bitmap, 0, kTableOffset);
    Put32(bitmap, 4, lower);
    Put32(bitmap, 8, upper);
    for (uint32_t slot : overflowed)
        bitmap[kTableOffset + slot / 8] |= static_cast<uint8_t>(1 << (slot % 8));
    WriteWholeFile(ChangeFileExtension(vtgPath, L"vtb"), bitmap);
}

} // namespace talvorn
