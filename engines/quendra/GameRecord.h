// The game record: moves played on the engine board since the start or
// set-up position, one entry per ply, with what the search recorded for them.
#pragma once

#include "engines/quendra/EngineBoard.h"

namespace quendra {

// What the time management reads about the last move.
struct LastMoveInfo {
    uint32_t timeUsed;         // cumulative time up to the move
    uint32_t previousMoveTime; // time of the move itself
    uint32_t lastTwoMovesTime; // time of the last two moves
    EngineMove move;
    int16_t score;
    uint16_t resultFlags;
    uint16_t notationWord;
    int mover;
};

// Result flag of a game record entry whose move came from the opening book.
inline constexpr uint16_t kResultBookMove = 0x1000;

// Counters the book and learning code read.
struct PlyCounters {
    int ply;
    int reversibleStart;
    int enPassant;
};

extern LastMoveInfo g_lastMoveInfo;
extern PlyCounters g_plyCounters;

// Plays a move (the null move too; 0 = the move recorded at the next entry)
// for `side`; returns 1, or 0 when it is not that side's turn or the move left
// the mover's king in check (it is then taken back).
int MakeGameMove(int side, EngineMove move);
void TakeBackGameMove();

// Plays a blank-separated move list; tokens that do not parse or are not
// legal are skipped.
void ApplyMoveList(const char* text);

void RecordMoveResult(int ply, uint32_t timeUsed, uint16_t resultFlags, int score, int depth);
void LoadLastMoveInfo(int ply);
void CompactGameRecord();
void ResetGameCounters();
void PublishPlyCounters(int ply, int reversibleStart, int enPassant);

// Points the search stack's root at the current game record entry.
void LoadRootPly();

} // namespace quendra
