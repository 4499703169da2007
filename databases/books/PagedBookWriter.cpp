#include "databases/books/PagedBookWriter.h"

#include "core/binary/PieceIndexBoard.h"
#include "core/util/PathHelpers.h"
#include "databases/books/PagedBookFormat.h"
#include "databases/native/PositionKey.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <climits>
#include <map>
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
    while (sum > INT32_MAX) {
        sum /= 2;
        games /= 2;
    }
    Append24(out, games);
    Append32(out, static_cast<uint32_t>(sum));
}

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
    std::swap(exchanged.m_ratedWhiteGames, exchanged.m_ratedBlackGames);
    std::swap(exchanged.m_whiteRatingSum, exchanged.m_blackRatingSum);
    return exchanged;
}

void WriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    ReplaceFileAtomically(path, [&](CFile& file) { file.Write(bytes.data(), bytes.size()); });
}

} // namespace

CPagedBookWriter::CPagedBookWriter(uint16_t pageSize) : m_pageSize(std::max<uint16_t>(pageSize, 512)) { }

bool CPagedBookWriter::AddPosition(const PositionSetup& position, const CBookStatistics& statistics,
                                   const std::vector<PagedBookWriterMove>& moves, std::array<uint8_t, 2> marks)
{
    PositionSetup normalised = position;
    const int flags = NormalisePagedBookPosition(normalised);
    std::vector<PagedBookWriterMove> normalisedMoves = moves;
    for (PagedBookWriterMove& move : normalisedMoves)
        move.m_move = NormalisePagedBookMove(move.m_move, flags);
    return AddNormalisedPosition(normalised, (flags & kPagedColoursSwapped) ? ExchangedSides(statistics) : statistics,
                                 normalisedMoves, marks);
}

bool CPagedBookWriter::AddNormalisedPosition(const PositionSetup& normalised, const CBookStatistics& statistics,
                                             const std::vector<PagedBookWriterMove>& moves,
                                             std::array<uint8_t, 2> marks)
{
    uint8_t key[kMaxPositionKeyLength];
    const size_t keyLength = EncodeBookPositionKey(
        PositionKeySource{normalised.board, 0, normalised.castling, normalised.enPassantFile}, key, sizeof key);
    if (keyLength == 0) return false;

    Entry entry;
    entry.m_hash = PagedBookPageHash(key, keyLength);
    std::vector<uint8_t>& bytes = entry.m_bytes;
    bytes.assign(key, key + keyLength);

    CPieceIndexBoard board;
    board.SetPosition(normalised.board, kScanUpward);
    std::vector<uint8_t> records;
    for (const PagedBookWriterMove& move : moves) {
        if (records.size() / 2 == kPagedMaxMoves) break;
        const uint8_t code = move.m_move.promotion ? kMoveByteEscape : board.EncodeMove(move.m_move);
        if (code == kMoveByteNull || code > kMoveByteLastPiece) continue;
        records.push_back(kPagedMoveInverse[code]);
        records.push_back(static_cast<uint8_t>((move.m_class & 7) << 5 | (move.m_symbol & 31)));
    }
    bytes.push_back(static_cast<uint8_t>(records.size() + 1));
    bytes.insert(bytes.end(), records.begin(), records.end());
    AppendStatistics(bytes, statistics);
    bytes.insert(bytes.end(), marks.begin(), marks.end());

    const auto [found, added] =
        m_byKey.try_emplace(std::string(reinterpret_cast<const char*>(key), keyLength), m_entries.size());
    if (added)
        m_entries.push_back(std::move(entry));
    else
        m_entries[found->second] = std::move(entry);
    return true;
}

void CPagedBookWriter::Write(const std::wstring& vtgPath) const
{
    constexpr int kDeepestLevel = 26;
    const size_t capacity = m_pageSize - kPagedPageHeaderSize;
    size_t totalBytes = 0;
    for (const Entry& entry : m_entries)
        totalBytes += entry.m_bytes.size();
    // The first level holds enough slots for pages filled to about 70 %.
    int level = 0;
    while (level < kPagedMaxLevel && (uint64_t{1} << level) * capacity * 7 / 10 < totalBytes)
        ++level;
    const uint32_t lower = (uint32_t{1} << level) - 1;

    // Page 0 stays empty: every slot without entries names it.
    std::vector<uint8_t> pages(m_pageSize, 0);
    Put16(pages, 2, kPagedPageHeaderSize);
    std::map<uint32_t, uint32_t> pageOfSlot;
    std::vector<uint32_t> overflowed;
    std::vector<const Entry*> pending;
    for (const Entry& entry : m_entries)
        pending.push_back(&entry);
    uint32_t upper = lower + 1;
    for (; !pending.empty(); ++level) {
        // Only entries whose hashes agree in every bit searched so far share a
        // slot this deep; the slot arrays would outgrow any file.
        if (level > kDeepestLevel) throw std::runtime_error("book entries do not fit their pages");
        upper = (uint32_t{1} << level) * 2 - 1;
        std::map<uint32_t, std::vector<const Entry*>> slots;
        for (const Entry* entry : pending)
            slots[PagedBookSlot(entry->m_hash, level)].push_back(entry);
        pending.clear();
        for (const auto& [slot, entries] : slots) {
            size_t used = 0;
            for (const Entry* entry : entries)
                used += entry->m_bytes.size();
            if (used > capacity || entries.size() > 0xFFFF) {
                overflowed.push_back(slot);
                pending.insert(pending.end(), entries.begin(), entries.end());
                continue;
            }
            const size_t start = pages.size();
            pageOfSlot[slot] = static_cast<uint32_t>(start / m_pageSize);
            pages.resize(start + m_pageSize, 0);
            size_t offset = start + kPagedPageHeaderSize;
            for (const Entry* entry : entries) {
                std::copy(entry->m_bytes.begin(), entry->m_bytes.end(), pages.begin() + static_cast<ptrdiff_t>(offset));
                offset += entry->m_bytes.size();
            }
            Put16(pages, start, static_cast<uint32_t>(entries.size()));
            Put16(pages, start + 2, static_cast<uint32_t>(offset - start));
        }
    }

    constexpr size_t kPageOffset = 4096;
    std::vector<uint8_t> header(kPageOffset, 0);
    Put16(header, 2, kPageOffset);
    Put16(header, 10, m_pageSize);
    const std::array<std::array<uint16_t, 2>, 4> descriptors = {{{kPagedFieldKey, kPagedVariableField},
                                                                 {kPagedFieldMoves, kPagedVariableField},
                                                                 {kPagedFieldStatistics, kPagedStatisticsSize},
                                                                 {kPagedFieldMarks, kPagedMarksSize}}};
    Put16(header, kPagedDescriptorCountOffset, static_cast<uint32_t>(descriptors.size()));
    for (size_t i = 0; i < descriptors.size(); ++i) {
        Put16(header, kPagedDescriptorsOffset + 4 * i, descriptors[i][0]);
        Put16(header, kPagedDescriptorsOffset + 4 * i + 2, descriptors[i][1]);
    }
    header.insert(header.end(), pages.begin(), pages.end());
    WriteWholeFile(vtgPath, header);

    constexpr size_t kTableOffset = 16;
    std::vector<uint8_t> index(kTableOffset + size_t{upper - lower} * 4, 0);
    Put16(index, 0, kTableOffset);
    Put32(index, 8, lower);
    for (const auto& [slot, page] : pageOfSlot)
        Put32(index, kTableOffset + size_t{slot - lower} * 4, page);
    WriteWholeFile(ChangeFileExtension(vtgPath, L"vto"), index);

    std::vector<uint8_t> bitmap(kTableOffset + upper / 8 + 1, 0);
    Put16(bitmap, 0, kTableOffset);
    Put32(bitmap, 4, lower);
    Put32(bitmap, 8, upper);
    for (uint32_t slot : overflowed)
        bitmap[kTableOffset + slot / 8] |= static_cast<uint8_t>(1 << (slot % 8));
    WriteWholeFile(ChangeFileExtension(vtgPath, L"vtb"), bitmap);
}

} // namespace talvorn
