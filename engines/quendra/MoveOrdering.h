// What the searches share besides their node entry: the move-ordering tables
// (history, killers, cut-off statistics) with the scoring of full lists and
// the updates after a cut-off, the selection of the next move, the
// assessment of a move just made, the repetition tests and the estimate of a
// pawn-promotion threat.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engines/quendra/EngineBoard.h"

namespace quendra {

inline constexpr int kHistoryEntries = 768;
inline constexpr int kHistoryHalf = 384;
inline constexpr int kKillerPlies = 64;
inline constexpr int kHistoryHalvingLimit = 60000;
inline constexpr int kTriesHalvingLimit = 65469;
inline constexpr int kKiller1Value = 60002;
inline constexpr int kKiller2Value = 60001;
inline constexpr int16_t kHashMoveScore = 32700;
inline constexpr int16_t kIllegalMoveScore = -32768;

struct MoveOrderingTables {
    uint16_t history[kHistoryEntries];
    uint16_t tries[kHistoryEntries];
    uint16_t cutoffs[kHistoryEntries];
    uint8_t ratio[kHistoryEntries];   // 256 * cut-offs / tries, at most 255
    uint16_t killer[kKillerPlies][2]; // history indices; [0] is the newest
};

extern MoveOrderingTables g_ordering;

// Values the assessment of a move leaves for the node that follows it.
struct MoveAssessment {
    int pendingExtension; // thirty-seconds of a ply
    int threatBalance;
};
extern MoveAssessment g_assessment;
// Move gain per search stack entry (written by AssessMoveForExtension).
extern int16_t g_moveGain[kMaxSearchPly + 2];

// (moving kind - 1) * 64 + destination; with colour: colour * 384 + index.
// Inline: the search asks for it for every move it tries.
inline int HistoryIndex(EngineMove move)
{
    const int kind = g_board.pieceKind[MoveFrom(move)];
    return (std::max(kind, 1) - 1) * 64 + MoveTo(move);
}
inline int ColouredHistoryIndex(int colour, EngineMove move) { return colour * kHistoryHalf + HistoryIndex(move); }
inline bool IsQuietKind(int moveKind) { return moveKind == kMoveQuiet || moveKind == kMoveCastling; }

void ClearMoveOrderingTables();
// At a search start: history / 4, tries and cut-offs (c + 3) / 4, killers cleared.
void ScaleMoveOrderingTables();
void AgeHistory();

// Offset of the first entry with the highest score among the `count` from
// `first` on (count >= 1). Each entry, read as one little-endian word, holds
// its score in the high half; the low half replaced by 0xFFFF - offset makes
// the largest word that of the first best entry (lists hold fewer than 65536
// entries). A maximum over such words needs no branch, and the compiler
// turns it into vector code.
inline int FirstBestOffset(const MoveListEntry* first, int count)
{
    static_assert(sizeof(MoveListEntry) == 4 && offsetof(MoveListEntry, score) == 2);
    static_assert(std::endian::native == std::endian::little);
    int32_t top = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, first + i, sizeof word);
        top = std::max(top, static_cast<int32_t>(word | 0xFFFFu) - i);
    }
    return 0xFFFF - (top & 0xFFFF);
}

// The first entry with the highest score among current..last: the one the
// searches try next. Inline, as they ask for it for every move they try.
inline MoveListEntry* BestEntry(MoveListEntry* current, MoveListEntry* last)
{
    return current + FirstBestOffset(current, static_cast<int>(last - current) + 1);
}

// Moves `chosen` (BestEntry of current..last) to the front: the two entries
// change places, so the list keeps the order the selection always made.
inline void BringToFront(MoveListEntry* current, MoveListEntry* chosen)
{
    if (chosen != current) std::swap(*chosen, *current);
}

// The selection for the short lists of the quiescence search: a plain scan,
// which costs less there than the set-up of the vector code.
inline void PickBestOfShortList(MoveListEntry* current, MoveListEntry* last)
{
    MoveListEntry* best = current;
    int bestScore = current->score;
    for (MoveListEntry* e = current + 1; e <= last; ++e)
        if (e->score > bestScore) {
            best = e;
            bestScore = e->score;
        }
    BringToFront(current, best);
}

// After a quiet move ended a node at `depth`: killers of the stack entry,
// history, cut-off statistics of the move and of the quiet entries picked
// before it (`first` .. `cutMove` exclusive).
void UpdateAfterCutoff(int stackIndex, int depth, MoveListEntry* first, MoveListEntry* cutMove);
void UpdateAfterRootIteration(EngineMove best, int colour, int depth);

// Called right after the move was made by `mover`; stackIndex is that of the
// new position; nodeType 0 for a PV node; searchFlag: a hash move or re-search.
void AssessMoveForExtension(int mover, int destination, int alpha, int nodeType, bool hashOrResearch);

int IsRepetition();
// Earlier occurrences of the current position since the last irreversible move.
int CountRepetitions();
int MoveRepeatsPosition(EngineMove move);
int PawnPromotionThreat(int side, int depth, int margin);

} // namespace quendra
