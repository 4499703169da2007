// What the searches share besides their node entry: the move-ordering tables
// (history, killers, cut-off statistics) with the scoring of full lists and
// the updates after a cut-off, the selection of the next move, the
// assessment of a move just made, the repetition tests and the estimate of a
// pawn-promotion threat.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/NodeType.h"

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
// `first` on (count >= 1), by a plain scan.
inline int FirstBestOffsetByScan(const MoveListEntry* first, int count)
{
    // Selects rather than branches: which entry scores higher is hard to predict.
    int best = 0;
    int bestScore = first[0].score;
    for (int i = 1; i < count; ++i) {
        const bool higher = first[i].score > bestScore;
        best = higher ? i : best;
        bestScore = higher ? first[i].score : bestScore;
    }
    return best;
}

// The same offset by two passes over blocks of eight entries, read as
// 16-bit lanes: a lane-wise signed maximum, whose score lanes give the
// highest score, then a search for the first entry holding it. A list whose
// length is no multiple of eight ends with a block overlapping the one
// before, which changes neither the maximum nor the first match, so no entry
// past the list is read. Lists of four to seven entries take two overlapping
// groups of four.
inline int FirstBestOffset(const MoveListEntry* first, int count)
{
    static_assert(sizeof(MoveListEntry) == 4 && offsetof(MoveListEntry, score) == 2);
    if (count < 4) return FirstBestOffsetByScan(first, count);
#if defined(__SSE2__)
    const auto group = [first](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i)); };
    // Lane-wise maxima across the four entries: every score lane then holds
    // the highest score.
    const auto highestOf = [](__m128i top) {
        top = _mm_max_epi16(top, _mm_shuffle_epi32(top, 0x4E));
        return _mm_max_epi16(top, _mm_shuffle_epi32(top, 0xB1));
    };
    if (count < 8) {
        const int lastGroup = count - 4;
        const __m128i highest = highestOf(_mm_max_epi16(group(0), group(lastGroup)));
        // Score lanes of the group from `i` holding the highest score, as
        // bits of their bytes.
        const auto hitsIn = [&](int i) {
            constexpr unsigned kScoreBytes = 0xCCCC;
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(group(i), highest))) & kScoreBytes;
        };
        if (const unsigned hits = hitsIn(0)) return std::countr_zero(hits) / 4;
        return lastGroup + std::countr_zero(hitsIn(lastGroup)) / 4;
    }
    const int lastBlock = count - 8;
    __m128i top = _mm_max_epi16(group(lastBlock), group(lastBlock + 4));
    for (int i = 0; i < lastBlock; i += 8)
        top = _mm_max_epi16(top, _mm_max_epi16(group(i), group(i + 4)));
    const __m128i highest = highestOf(top);
    // Score lanes of the block from `i` holding the highest score, one bit
    // per 16-bit lane once the two halves' lanes are packed into bytes.
    const auto hitsIn = [&](int i) {
        constexpr unsigned kScoreLanes = 0xAAAA;
        const __m128i low = _mm_cmpeq_epi16(group(i), highest);
        const __m128i high = _mm_cmpeq_epi16(group(i + 4), highest);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high))) & kScoreLanes;
    };
    for (int i = 0; i < lastBlock; i += 8)
        if (const unsigned hits = hitsIn(i)) return i + std::countr_zero(hits) / 2;
    return lastBlock + std::countr_zero(hitsIn(lastBlock)) / 2;
#else
    return FirstBestOffsetByScan(first, count);
#endif
}

// The first entry with the highest score among current..last: the one the
// searches try next. Inline, as they ask for it for every move they try.
inline MoveListEntry* BestEntry(MoveListEntry* current, MoveListEntry* last)
{
    return current + FirstBestOffset(current, static_cast<int>(last - current) + 1);
}

// Moves `chosen` (BestEntry of current..last) to the front: the two entries
// change places, so the list keeps the order the selection always made.
// Swapping an entry with itself changes nothing, so there is no test for it,
// whose outcome would be hard to predict.
inline void BringToFront(MoveListEntry* current, MoveListEntry* chosen)
{
    const MoveListEntry front = *current;
    *current = *chosen;
    *chosen = front;
}

// After a quiet move ended a node at `depth`: killers of the stack entry,
// history, cut-off statistics of the move and of the quiet entries picked
// before it (`first` .. `cutMove` exclusive).
void UpdateAfterCutoff(int stackIndex, int depth, MoveListEntry* first, MoveListEntry* cutMove);
void UpdateAfterRootIteration(EngineMove best, int colour, int depth);

// Called right after the move was made by `mover`; stackIndex is that of the
// new position; hashOrResearch: a hash move or re-search.
void AssessMoveForExtension(int mover, int destination, int alpha, NodeType nodeType, bool hashOrResearch);

int IsRepetition();
// Earlier occurrences of the current position since the last irreversible move.
int CountRepetitions();
int MoveRepeatsPosition(EngineMove move);
int PawnPromotionThreat(int side, int depth, int margin);

} // namespace quendra
