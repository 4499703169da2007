#pragma once
// The catalogue of the textures library: which board materials and piece
// styles it carries, in which square sizes and under which picture ids. The
// library answers it through ten C functions (TextureExports.h); every
// resolution variant lists all sizes and carries pictures for some of them.

#include <array>
#include <cstdint>

namespace talvorn::textures {

inline constexpr std::array<int32_t, 7> kSquareSizes = {20, 23, 25, 30, 40, 47, 60};

struct CCatalogueEntry {
    int32_t m_nameId;
    int32_t m_baseResourceId;
};

inline constexpr std::array<CCatalogueEntry, 3> kBoards = {{{2077, 1070}, {2075, 1050}, {2074, 1040}}};

inline constexpr std::array<CCatalogueEntry, 9> kPieceSets = {{
    {2080, 1100},
    {2083, 1300},
    {2086, 1700},
    {2085, 1600},
    {2087, 1800},
    {2079, 1090},
    {2073, 1030},
    {2071, 1010},
    {2070, 1000},
}};

} // namespace talvorn::textures
