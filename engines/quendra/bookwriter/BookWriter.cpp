/*
 * Turns games into the engine's opening book and reads such files back. A book is a four-byte
 * entry count followed by records of key, move word and check word. The builder plays each game on
 * the global engine board and adds its moves to totals kept per position; asking for the entries
 * then turns these totals into records ready for writing. Both playing a game and making a single
 * entry work on that shared board, so the first replaces the position standing there and the
 * second needs its position set up beforehand.
 */
#include "engines/quendra/bookwriter/BookWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/PositionSetUp.h"

namespace quendra {

namespace {

// Shifts instead of copying memory, so the file is the same whatever the byte order of the
// machine: 0x1234 in two bytes is written as 34 12.
void PutLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

} // namespace

QcsBookEntry MakeBookEntry(int side, EngineMove move, int weightClass, int learnedWeight, int reductionBits)
{
    QcsBookEntry e;
    e.key = BookKeyOfPosition(side);
    // Bits 0-11 hold the squares and bits 12-14 the class, so class 3 adds 0x3000. The masks keep
    // an oversized argument out of the neighbouring fields.
    e.move = static_cast<uint16_t>((move & 0xFFF) | (weightClass & 7) << 12);
    // With check byte 0xAB, reduction bits 2 and learned weight 17 the word is 0xAB00 + 0x40 +
    // 0x11 = 0xAB51.
    e.check = static_cast<uint16_t>(BookCheckByteOfPosition() << 8 | (reductionBits & 7) << 5 | (learnedWeight & 31));
    return e;
}

bool WriteRawBookFile(const std::string& path, int32_t count, const std::vector<QcsBookEntry>& entries)
{
    std::string bytes;
    bytes.reserve(4 + entries.size() * kBookEntryBytes);
    PutLittle(bytes, static_cast<uint32_t>(count), 4);
    for (const QcsBookEntry& e : entries) {
        PutLittle(bytes, e.key, 4);
        PutLittle(bytes, e.move, 2);
        PutLittle(bytes, e.check, 2);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the stream is tested only afterwards; a failed open
    // or write shows up here too.
    file.close();
    return static_cast<bool>(file);
}

bool WriteBookFile(const std::string& path, std::vector<QcsBookEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QcsBookEntry& a, const QcsBookEntry& b) { return a.key < b.key; });
    return WriteRawBookFile(path, static_cast<int32_t>(entries.size()), entries);
}

bool VisitBookFileEntries(const std::string& path, const std::function<void(const QcsBookEntry&)>& visit)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file) return false;
    // A file too short for the count is an empty book, not an error.
    if (size < 4) return true;
    uint8_t head[4];
    if (!file.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    // The top byte is widened to unsigned first, since a value of 128 or more shifted by 24 would
    // not fit an int.
    const auto count =
        static_cast<int32_t>(head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24);
    // The smaller of the two limits holds: a count of 10 in a 30-byte file with 8-byte records
    // gives (30 - 4) / 8 = 3 entries. A negative count gives none, and a partial record at the end
    // is ignored.
    uintmax_t left = std::min<uintmax_t>(count < 0 ? 0 : static_cast<uintmax_t>(count), (size - 4) / kBookEntryBytes);
    // The file is read in pieces: a book may be far larger than the memory.
    constexpr size_t kPieceEntries = 8192;
    std::vector<uint8_t> piece(kPieceEntries * kBookEntryBytes);
    while (left > 0) {
        const size_t entries = static_cast<size_t>(std::min<uintmax_t>(left, kPieceEntries));
        if (!file.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(entries * kBookEntryBytes)))
            return false;
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t* p = piece.data() + i * kBookEntryBytes;
            visit({static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24,
                   static_cast<uint16_t>(p[4] | p[5] << 8), static_cast<uint16_t>(p[6] | p[7] << 8)});
        }
        left -= entries;
    }
    return true;
}

std::vector<QcsBookEntry> ReadBookFileEntries(const std::string& path)
{
    std::vector<QcsBookEntry> entries;
    // A read that fails midway has already delivered entries; they are dropped so that no caller
    // takes a part for the whole.
    if (!VisitBookFileEntries(path, [&](const QcsBookEntry& e) { entries.push_back(e); })) entries.clear();
    return entries;
}

// The class is the base-2 logarithm rounded down, at most 7: 5 games pass 2 and 4 but not 8, which
// gives 2; 128 games or more give 7, and fewer than 2 give 0.
int BookWeightClass(int games)
{
    int weightClass = 0;
    while (weightClass < 7 && games >= (2 << weightClass))
        ++weightClass;
    return weightClass;
}

// Four steps of score within each class: 5 games at 0.6 give 4 * 2 + round(1.8) = 10. The clamp
// keeps the result within 0..31, the five bits it has in the check word.
int BookLearnedWeight(int games, double score)
{
    return 4 * BookWeightClass(games) + static_cast<int>(std::lround(3 * std::clamp(score, 0.0, 1.0)));
}

int BookBuilder::AddGame(const std::vector<std::string>& moves, double whiteScore)
{
    NewGameRecord();
    const int whiteHalfPoints = static_cast<int>(std::lround(2 * whiteScore));
    int counted = 0;
    for (const std::string& text : moves) {
        if (counted >= m_maxPly) break;
        EngineMove move = ParseMoveText(text.c_str(), static_cast<int>(text.size()));
        if (!move || !ValidateMove(&move)) break;
        const EngineBoard& b = g_board;
        // Taken before the move is made, because b refers to the live board and the move belongs
        // to the position it was played from.
        const PositionId id{b.hashKey[0], b.hashKey[1], b.sideToMove};
        const int side = b.sideToMove;
        if (!MakeGameMove(side, move)) break;
        // Only the squares are the key, so moves that differ in higher bits alone share one
        // record. A new record starts at zero.
        MoveStats& stats = m_positions[id][static_cast<uint16_t>(move & 0xFFF)];
        ++stats.games;
        // Points are kept from the mover's side: a White win adds 2 to White's moves and 0 to
        // Black's, a draw adds 1 to both.
        stats.halfPoints += side == kWhite ? whiteHalfPoints : 2 - whiteHalfPoints;
        ++counted;
    }
    return counted;
}

std::vector<QcsBookEntry> BookBuilder::Entries(int minGames, int* positions) const
{
    std::vector<QcsBookEntry> entries;
    int used = 0;
    for (const auto& [id, moves] : m_positions) {
        const auto [key0, key1, side] = id;
        bool any = false;
        for (const auto& [move, stats] : moves) {
            if (stats.games < minGames) continue;
            // Bit 0 of the key tells the side to move: set for side 0, clear for side 1.
            const uint32_t key = (key0 & ~1u) | static_cast<uint32_t>(1 - side);
            // 7 half points from 5 games are a score of 0.7. Each stored record has at least one
            // game, so the divisor is not zero.
            const int learned = BookLearnedWeight(stats.games, stats.halfPoints / (2.0 * stats.games));
            // The learned weight stays below 32, which leaves the reduction bits 5-7 of the check
            // word zero.
            entries.push_back({key, static_cast<uint16_t>(move | BookWeightClass(stats.games) << 12),
                               static_cast<uint16_t>((key1 >> 8 & 0xFF) << 8 | learned)});
            any = true;
        }
        used += any ? 1 : 0;
    }
    if (positions) *positions = used;
    // The map is ordered by the full hash words, and replacing bit 0 can disturb that order, so
    // the keys are sorted anew.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QcsBookEntry& a, const QcsBookEntry& b) { return a.key < b.key; });
    return entries;
}

} // namespace quendra
