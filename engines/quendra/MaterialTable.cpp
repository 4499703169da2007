/*
 * Builds the material lookup table at compile time.
 */
#include "engines/quendra/MaterialTable.h"

namespace quendra {

// The header's extern declaration gives this constant external linkage.
constexpr std::array<uint8_t, 65536> kMaterialTable = material_detail::BuildMaterialTable();

} // namespace quendra
