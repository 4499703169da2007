// Writing the engine's opening book file: entries made from the engine
// board's position, files written sorted by key (or exactly as given, for
// damaged files in tests), and a builder that counts the games and scores of
// the moves played from the start position up to a ply limit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engines/quendra/OpeningBook.h"

namespace quendra {

// An entry for the engine board's position and `move` (from and to squares
// kept): the weight class in the move word, the position's check byte, the
// learned weight (0..31) and `reductionBits` (bits 0-1 the shift index, bit 2
// doubling) in bits 5-7 of the check word.
QcsBookEntry MakeBookEntry(int side, EngineMove move, int weightClass, int learnedWeight, int reductionBits = 0);

// Writes the entries sorted by key (entries of one key keep their order).
bool WriteBookFile(const std::string& path, std::vector<QcsBookEntry> entries);
// Writes `count` as the entry count and the entries as given.
bool WriteRawBookFile(const std::string& path, int32_t count, const std::vector<QcsBookEntry>& entries);
// Calls `visit` for every entry of a book file the count and the file size
// allow, in file order, reading the file in pieces; false when the file
// cannot be read (the entries visited before stay visited).
bool VisitBookFileEntries(const std::string& path, const std::function<void(const QcsBookEntry&)>& visit);
// Every entry VisitBookFileEntries visits; empty when the file cannot be read.
std::vector<QcsBookEntry> ReadBookFileEntries(const std::string& path);

// The weight class and learned weight the builder gives a move played in
// `games` games with `score` (0..1) for its side.
int BookWeightClass(int games);
int BookLearnedWeight(int games, double score);

class BookBuilder {
public:
    explicit BookBuilder(int maxPly) : m_maxPly(maxPly) { }

    // Plays the coordinate moves from the start position on the engine board
    // as a move list from the host would be played, counting each move of the
    // first maxPly plies; whiteScore is 1, 0.5 or 0. Stops at the first move
    // that is not legal; returns the number of moves counted.
    int AddGame(const std::vector<std::string>& moves, double whiteScore);

    // The entries of the moves played in at least minGames games, and the
    // number of positions they belong to.
    std::vector<QcsBookEntry> Entries(int minGames, int* positions) const;

private:
    struct MoveStats {
        int games = 0;
        int halfPoints = 0; // for the side that played the move
    };
    // (hash word 0, hash word 1, side to move) -> move (from and to) -> stats
    using PositionId = std::tuple<uint32_t, uint32_t, int>;
    std::map<PositionId, std::map<uint16_t, MoveStats>> m_positions;
    int m_maxPly;
};

} // namespace quendra
