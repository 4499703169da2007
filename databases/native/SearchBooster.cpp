/*
 * Rules out games that cannot contain a wanted position, using a 52-byte signature per game.
 * AddPositionToSignature gathers what the positions of the main line show, and SignatureMayContain
 * compares that with the signature of the wanted position; a game that passes is only a candidate.
 * In the file the header takes the place of the first record, so game n lies at 52 * (n + 1) and
 * m_count leaves the header out. InitNew or ReadHeader must set m_count before the other calls use
 * it.
 */
#include "databases/native/SearchBooster.h"

#include "core/util/BinaryStream.h"
#include "core/util/FileRanges.h"
#include "databases/native/BigEndianBytes.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace talvorn {

namespace {

constexpr int kBatch = 1024;
constexpr uint64_t kRank2 = 0xFF00ull;
constexpr uint64_t kRank7 = 0xFFull << 48;

uint64_t GetLittle(const uint8_t* bytes, int width)
{
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

void PutLittle(uint8_t* bytes, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i, value >>= 8)
        bytes[i] = static_cast<uint8_t>(value);
}

bool IsSubset(uint64_t part, uint64_t whole) { return (part & ~whole) == 0; }

} // namespace

// Merges one more position into the signature. Positions must come in game order: square sets and
// flags gather bits, but the pawn counts are overwritten with those of the latest position.
void AddPositionToSignature(BoosterSignature& signature, const CPosition& position)
{
    // The square set each piece code marks, without a branch per square
    // (kings are marked apart; codes that name no man mark nothing).
    enum : uint8_t { kWhiteMajors, kBlackMajors, kWhiteMinors, kBlackMinors, kWhitePawns, kBlackPawns, kNoSet };
    static constexpr uint8_t kSetOf[16] = {
        kNoSet, kNoSet, kWhiteMajors, kWhiteMinors, kWhiteMinors, kWhiteMajors, kWhitePawns, kNoSet,
        kNoSet, kNoSet, kBlackMajors, kBlackMinors, kBlackMinors, kBlackMajors, kBlackPawns, kNoSet,
    };
    uint64_t sets[kNoSet + 1] = {};
    int pieces[16] = {};
    // The occupied squares first: the empty ones cost nothing more.
    uint64_t occupied = 0;
    for (int square = 0; square < 64; ++square)
        occupied |= uint64_t{(position.GetPiece(square) & 15) != 0} << square;
    for (; occupied != 0; occupied &= occupied - 1) {
        const int square = std::countr_zero(occupied);
        const int piece = position.GetPiece(square) & 15;
        ++pieces[piece];
        const int file = square / 8;
        const int rank = square % 8;
        // Squares arrive as file * 8 + rank and are stored as rank * 8 + file, so that a shift by
        // 8 moves one rank: e4 arrives as 35 and becomes bit 28.
        sets[kSetOf[piece]] |= 1ull << (rank * 8 + file);
        if ((piece & 7) == kKing) {
            const int side = piece >> 3;
            // Ranks take bits 0-7 for White and 8-15 for Black, files 16-23 and 24-31. White's
            // king on e1 sets bits 0 and 20. As rank and file are kept apart, a king seen on e1
            // and g2 also lets g1 pass.
            signature.kings |= (1u << (rank + 8 * side)) | (1u << (16 + file + 8 * side));
        }
    }
    signature.whiteMajors |= sets[kWhiteMajors];
    signature.blackMajors |= sets[kBlackMajors];
    signature.whiteMinors |= sets[kWhiteMinors];
    signature.blackMinors |= sets[kBlackMinors];
    signature.whitePawns |= sets[kWhitePawns];
    signature.blackPawns |= sets[kBlackPawns];
    int counts[2][7] = {};
    for (int kind = kKing; kind <= kPawn; ++kind) {
        counts[0][kind] = pieces[kind];
        counts[1][kind] = pieces[8 + kind];
    }
    const auto noPieces = [&](int side) {
        return counts[side][kQueen] + counts[side][kKnight] + counts[side][kBishop] + counts[side][kRook] == 0;
    };
    // Bits 0-2 and 4-6 hold the White and Black pawn counts, capped at 7; bits 3 and 7 record that
    // a side once had only king and pawns. Just those two bits are kept from earlier positions:
    // pawns never increase, so the latest counts are the lowest of the game.
    signature.material =
        static_cast<uint8_t>(((signature.material | (noPieces(0) ? 8 : 0) | (noPieces(1) ? 128 : 0)) & 0x88) |
                             std::min(counts[1][kPawn], 7) << 4 | std::min(counts[0][kPawn], 7));
    for (int side = 0; side < 2; ++side) {
        const int shift = 4 * side;
        const int kinds[3] = {kKnight, kBishop, kRook};
        for (int i = 0; i < 3; ++i) {
            // Knight, bishop and rook take bits 3, 2 and 1, Black's four higher: a single White
            // knight sets bit 3 in fewerThanTwo but not in none. Bit 0 is the queen's, and both
            // fields set it only when there is no queen.
            const auto bit = static_cast<uint8_t>(1 << (3 - i + shift));
            if (counts[side][kinds[i]] < 2) signature.fewerThanTwo |= bit;
            if (counts[side][kinds[i]] == 0) signature.none |= bit;
        }
        if (counts[side][kQueen] == 0) {
            signature.fewerThanTwo |= static_cast<uint8_t>(1 << shift);
            signature.none |= static_cast<uint8_t>(1 << shift);
        }
    }
    // A White pawn is blocked by a Black one directly ahead. Both sets are gathered over the game,
    // so pawns that stood there at different times count too; that can only let more games pass.
    const uint64_t blockedWhite = signature.whitePawns & (signature.blackPawns >> 8);
    uint32_t f = signature.blocked | static_cast<uint32_t>(blockedWhite >> 16);
    // After the shift a3 is bit 0 and e4 bit 12. To fit ranks 2 to 6 into 24 bits, a3 shares bit 7
    // with h3 and a5 shares bit 23 with h5, which frees bit 0 for any blocked pawn on rank 2 and
    // bit 16 for any on rank 6.
    f |= (f & 1u) << 7;
    f |= ((f >> 16) & 1u) << 23;
    f &= 0x00FEFFFEu;
    if (blockedWhite & 0xFF00ull) f |= 1u;
    if (blockedWhite & (0xFFull << 40)) f |= 1u << 16;
    signature.blocked = f;
}

BoosterSignature BuildSignature(const CPosition& position)
{
    BoosterSignature signature;
    AddPositionToSignature(signature, position);
    return signature;
}

BoosterSignature BuildGameSignature(const CGame& game)
{
    CPosition position = game.GetStartPosition();
    BoosterSignature signature = BuildSignature(position);
    const CMoveLine& line = game.GetMainLine();
    for (int i = 0; i < line.GetSize(); ++i) {
        CMoveUndo undo;
        position.MakeMove(line[i].GetMove(), undo);
        AddPositionToSignature(signature, position);
    }
    return signature;
}

// p is the wanted position, g the game. Each test is necessary but not sufficient: what p shows
// must have been seen in g, and p needs at least as many pawns as g ended with. A game that ended
// with 5 White pawns can contain a position with 6, but not one with 4.
bool SignatureMayContain(const BoosterSignature& p, const BoosterSignature& g)
{
    if (!g.IsWritten()) return true;
    return IsSubset(p.blocked, g.blocked) && IsSubset(p.material & 0x88, g.material & 0x88) &&
        (p.material & 7) >= (g.material & 7) && (p.material & 0x70) >= (g.material & 0x70) &&
        IsSubset(p.fewerThanTwo, g.fewerThanTwo) && IsSubset(p.none, g.none) && IsSubset(p.whitePawns, g.whitePawns) &&
        IsSubset(p.blackPawns, g.blackPawns) && IsSubset(p.kings, g.kings) && IsSubset(p.whiteMajors, g.whiteMajors) &&
        IsSubset(p.blackMajors, g.blackMajors) && IsSubset(p.whiteMinors, g.whiteMinors) &&
        IsSubset(p.blackMinors, g.blackMinors);
}

void EncodeSignature(const BoosterSignature& s, uint8_t bytes[kBoosterRecordSize])
{
    PutLittle(bytes, ~s.blocked & 0xFFFFFFu, 3);
    bytes[3] = s.material;
    bytes[4] = s.fewerThanTwo;
    bytes[5] = s.none;
    // Home ranks are left out: White's five bytes cover ranks 3 to 7, Black's ranks 2 to 6.
    // DecodeSignature sets the home rank in full, so a pawn still at home rules out no game.
    PutLittle(bytes + 6, s.whitePawns >> 16, 5);
    PutLittle(bytes + 11, s.blackPawns >> 8, 5);
    PutLittle(bytes + 16, s.kings, 4);
    PutLittle(bytes + 20, s.whiteMajors, 8);
    PutLittle(bytes + 28, s.blackMajors, 8);
    PutLittle(bytes + 36, s.whiteMinors, 8);
    PutLittle(bytes + 44, s.blackMinors, 8);
}

BoosterSignature DecodeSignature(const uint8_t bytes[kBoosterRecordSize])
{
    BoosterSignature s;
    // Stored inverted, so three zero bytes read as all 24 bits set and rule out no position.
    s.blocked = ~static_cast<uint32_t>(GetLittle(bytes, 3)) & 0xFFFFFFu;
    s.material = bytes[3];
    s.fewerThanTwo = bytes[4];
    s.none = bytes[5];
    s.whitePawns = GetLittle(bytes + 6, 5) << 16 | kRank2;
    s.blackPawns = GetLittle(bytes + 11, 5) << 8 | kRank7;
    s.kings = static_cast<uint32_t>(GetLittle(bytes + 16, 4));
    s.whiteMajors = GetLittle(bytes + 20, 8);
    s.blackMajors = GetLittle(bytes + 28, 8);
    s.whiteMinors = GetLittle(bytes + 36, 8);
    s.blackMinors = GetLittle(bytes + 44, 8);
    return s;
}

void CSearchBoosterFile::InitNew()
{
    m_count = 0;
    m_version = 1;
    WriteHeader();
}

void CSearchBoosterFile::ReadHeader()
{
    CFile& stream = Stream();
    stream.SeekToBegin();
    uint8_t header[8] = {};
    if (ReadExact(stream, header, sizeof header) != sizeof header || GetBigEndian(header + 6, 2) != kBoosterRecordSize)
        ThrowDamaged(L"the booster header is cut short or its record size is not 52");
    m_version = static_cast<int>(GetBigEndian(header + 4, 2));
    const uint64_t stored = GetBigEndian(header, 4);
    // The stored number includes the header record and is limited to the whole records present:
    // 101 in a file of 5000 bytes gives 96 records, so 95 signatures. A new file of 8 header bytes
    // holds no whole record and counts as 0.
    const uint64_t present = stream.GetLength() / kBoosterRecordSize;
    const uint64_t records = std::min(stored, present);
    m_count = static_cast<int>(std::min<uint64_t>(records == 0 ? 0 : records - 1, INT_MAX));
}

void CSearchBoosterFile::WriteHeader()
{
    uint8_t header[8];
    PutBigEndian(header, static_cast<uint32_t>(m_count + 1), 4);
    PutBigEndian(header + 4, static_cast<uint32_t>(m_version), 2);
    PutBigEndian(header + 6, kBoosterRecordSize, 2);
    CFile& stream = Stream();
    stream.SeekToBegin();
    stream.Write(header, sizeof header);
}

void CSearchBoosterFile::SetCount(int signatures)
{
    m_count = std::max(signatures, 0);
    WriteHeader();
    const uint64_t length = kBoosterRecordSize * (static_cast<uint64_t>(m_count) + 1);
    if (Stream().GetLength() != length) Stream().SetLength(length);
}

void CSearchBoosterFile::WriteSignature(int number, const BoosterSignature& signature)
{
    uint8_t bytes[kBoosterRecordSize];
    EncodeSignature(signature, bytes);
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(kBoosterRecordSize) * (number + 1), SeekFrom::Begin);
    stream.Write(bytes, sizeof bytes);
}

void CSearchBoosterFile::UpdateGame(const CGame& game, int number)
{
    if (number >= 0) UpdateSignature(BuildGameSignature(game), number);
}

void CSearchBoosterFile::UpdateSignature(const BoosterSignature& signature, int number)
{
    if (number < 0) return;
    // Taken before SetCount raises m_count, since it marks where a gap starts. With 5 stored, game
    // 8 first has default signatures written for 5, 6 and 7.
    const int stored = m_count;
    SetCount(std::max(stored, number + 1));
    if (number > stored) {
        uint8_t zeroed[kBoosterRecordSize];
        EncodeSignature(BoosterSignature(), zeroed);
        std::vector<uint8_t> gap;
        for (int i = stored; i < number; ++i)
            gap.insert(gap.end(), zeroed, zeroed + sizeof zeroed);
        CFile& stream = Stream();
        stream.Seek(static_cast<int64_t>(kBoosterRecordSize) * (stored + 1), SeekFrom::Begin);
        stream.Write(gap.data(), gap.size());
    }
    WriteSignature(number, signature);
}

void CSearchBoosterFile::DeleteRecords(std::span<const int> numbers)
{
    std::vector<FileByteRange> ranges;
    for (const int number : numbers) {
        if (number >= 0 && number < m_count)
            ranges.push_back({kBoosterRecordSize * (static_cast<uint64_t>(number) + 1), kBoosterRecordSize});
    }
    if (ranges.empty()) return;
    const int removed = static_cast<int>(ranges.size());
    MergeAdjacentRanges(ranges);
    DeleteFileRanges(Stream(), ranges);
    // Only after the deletion: SetCount also sets the file length and would otherwise cut off the
    // last signatures before they had moved down.
    SetCount(m_count - removed);
}

BoosterSignature CSearchBoosterFile::ReadSignature(int number)
{
    if (number < 0 || number >= m_count) return BoosterSignature();
    uint8_t bytes[kBoosterRecordSize] = {};
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(kBoosterRecordSize) * (number + 1), SeekFrom::Begin);
    ReadExact(stream, bytes, sizeof bytes);
    return DecodeSignature(bytes);
}

void CSearchBoosterFile::FindCandidates(const CPosition& position, int gameCount, std::vector<int>& out)
{
    const BoosterSignature wanted = BuildSignature(position);
    const int stored = std::min(m_count, gameCount);
    std::vector<uint8_t> buffer;
    CFile& stream = Stream();
    int number = 0;
    while (number < stored) {
        const int count = std::min(kBatch, stored - number);
        buffer.resize(static_cast<size_t>(count) * kBoosterRecordSize);
        stream.Seek(static_cast<int64_t>(kBoosterRecordSize) * (number + 1), SeekFrom::Begin);
        const size_t got = ReadExact(stream, buffer.data(), buffer.size()) / kBoosterRecordSize;
        // A file shorter than expected ends the scan, and the games not reached become candidates
        // below.
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i, ++number) {
            if (SignatureMayContain(wanted, DecodeSignature(buffer.data() + i * kBoosterRecordSize)))
                out.push_back(number);
        }
    }
    // Games beyond the stored signatures have none: they stay candidates.
    for (; number < gameCount; ++number)
        out.push_back(number);
}

// Compacts numbers in place and keeps their order: kept does not pass i, so no entry is
// overwritten before it is read. Each test reads its own record, unlike the batches of
// FindCandidates.
int CSearchBoosterFile::FilterCandidates(const CPosition& position, int* numbers, int count)
{
    const BoosterSignature wanted = BuildSignature(position);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const int number = numbers[i];
        if (number >= m_count || SignatureMayContain(wanted, ReadSignature(number))) numbers[kept++] = number;
    }
    return kept;
}

} // namespace talvorn
