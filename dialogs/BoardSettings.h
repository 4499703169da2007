#pragma once
// The Board page without windows: its settings keys, the board list with
// its "Plain Colours" entry, and the colour chooser's 16 custom colours kept
// under "ColorDialog:CustomColors".

#include "dialogs/ComboItem.h"
#include "core/util/SettingsStore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

inline constexpr intptr_t kPlainColoursBoard = -1;
inline constexpr const wchar_t* kCustomColoursKey = L"ColorDialog:CustomColors";

// The names in table order (item data = index); the board list ends with
// string 301 "Plain Colours" (item data -1).
std::vector<CComboItem> PieceSetItems(const std::vector<std::wstring>& names);
std::vector<CComboItem> BoardItems(const std::vector<std::wstring>& names);

struct CBoardSettings {
    bool m_sound = false;
    bool m_showArrow = false;
    int m_pieces = 0;
    int m_board = 0;
    uint32_t m_darkColour = 0;
    uint32_t m_lightColour = 0;

    // Everything but the colours, which are the texture manager's.
    void Load(const CSettingsStore& settings);
    void Save(CSettingsStore& settings) const;
};

// 16 colours as 0x00BBGGRR.
using CustomColours = std::array<uint32_t, 16>;
// Grey k has red, green and blue 17 k: black to white.
CustomColours GreyCustomColours();
// Copies the stored block (as much as it holds, at most 64 bytes) over the
// colours; the rest keep theirs.
void ReadCustomColours(const CSettingsStore& settings, CustomColours& colours);
void WriteCustomColours(const CustomColours& colours, CSettingsStore& settings);

} // namespace talvorn
