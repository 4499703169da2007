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

} // namespace quendra
