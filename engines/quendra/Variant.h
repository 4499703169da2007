// Which build of the engine this is: the same sources make Quendra 13 and,
// with QUENDRA_VARIANT_121 defined, the older Quendra 12.1. The engine's and
// the search's values that differ between the two are one record, kRules;
// the node search's behavioural differences are functions of SearchRules.cpp;
// the evaluation and the other routines that differ test kVariant121 (with
// `if constexpr` where both branches compile in both builds, with the
// preprocessor where a layout differs).
#pragma once

#include <cstdint>

namespace quendra {

#if defined(QUENDRA_VARIANT_121)
inline constexpr bool kVariant121 = true;
#else
inline constexpr bool kVariant121 = false;
#endif

// The values in which the two builds differ.
struct VariantRules {
    const char* engineName;
    // Each build opens its own book, read-only in the engine folder.
    const char* bookFileName;
    // 13 measures its Elo range from a 100 ms search; 12.1 only its node
    // rate, from 200 ms.
    int calibrationMs;
    // The default search flags, and the flags a new game keeps of the
    // host's. 12.1 starts with "Extend Search" (bit 24) on, as its option
    // line describes it, and without the reduction of tactical moves (bit 4)
    // that 13 has.
    uint32_t defaultEngineFlags;
    uint32_t keptSearchFlagsMask;
    // A null-move cut-off of a side with at most one piece is verified from
    // this depth on, at depth - (nullVerificationFrom - 1).
    int nullVerificationFrom;
    // A later root move searched at depth 1 (or by a weak player) is given a
    // window reaching this far below alpha.
    int rootWindowBelowAlpha;
    // The fail-low counter of a root move whose re-search failed the other
    // way, and what a later move's fail-low re-search adds to it.
    int failedBothWaysCounter;
    int laterMoveFailLowCounter;
    // 12.1 also bounds scout nodes from below by their static score.
    bool scoutLowerBound;
    // Whether bishop promotions are generated.
    bool bishopPromotions;
};

inline constexpr VariantRules kRules13{
    "Quendra 13", "Quendra12.1.qcs", 100, 0xB025FC13, 0x07CA00EC, 7, 384, 4, 4, false, false};
inline constexpr VariantRules kRules121{
    "Quendra 12.1", "Q1206SPBook.qcs", 200, 0xB225FC03 | 1u << 24, 0x05DA00EC, 5, 192, 2, 0, true, true};
inline constexpr const VariantRules& kRules = kVariant121 ? kRules121 : kRules13;

// A measuring build (QUENDRA_PLAIN_EVALUATION, never shipped) leaves out the
// pawn-structure, king-safety and endgame-knowledge terms, so that the speed
// of the search can be compared with and without them.
#if defined(QUENDRA_PLAIN_EVALUATION)
inline constexpr bool kPlainEvaluation = true;
#else
inline constexpr bool kPlainEvaluation = false;
#endif

} // namespace quendra
