// Which build of the engine this is: the same sources make Quendra 13 and,
// with QUENDRA_VARIANT_121 defined, the older Quendra 12.1. Routines that
// differ between the two test kVariant121 (with `if constexpr` where both
// branches compile in both builds, with the preprocessor where a layout
// differs).
#pragma once

namespace quendra {

#if defined(QUENDRA_VARIANT_121)
inline constexpr bool kVariant121 = true;
#else
inline constexpr bool kVariant121 = false;
#endif

// A measuring build (QUENDRA_PLAIN_EVALUATION, never shipped) leaves out the
// pawn-structure, king-safety and endgame-knowledge terms, so that the speed
// of the search can be compared with and without them.
#if defined(QUENDRA_PLAIN_EVALUATION)
inline constexpr bool kPlainEvaluation = true;
#else
inline constexpr bool kPlainEvaluation = false;
#endif

} // namespace quendra
