/*
 * Moves the board page's choices, and the colour chooser's custom colours, to and from the
 * settings store, and makes the item lists for its combo boxes. Load and Save are not mirror
 * images: the two square colours are saved but not loaded, so the caller must set them before
 * saving.
 */
#include "dialogs/BoardSettings.h"
#include "core/util/SettingKeys.h"

#include <algorithm>
#include <cstring>

namespace talvorn {

namespace {

std::vector<CComboItem> IndexedItems(const std::vector<std::wstring>& names)
{
    std::vector<CComboItem> items;
    for (size_t i = 0; i < names.size(); ++i)
        items.push_back({names[i], static_cast<intptr_t>(i)});
    return items;
}

} // namespace

std::vector<CComboItem> PieceSetItems(const std::vector<std::wstring>& names) { return IndexedItems(names); }

std::vector<CComboItem> BoardItems(const std::vector<std::wstring>& names)
{
    std::vector<CComboItem> items = IndexedItems(names);
    // The data value -1 cannot clash with a board, as those are numbered from 0.
    items.push_back({ResourceTextOr(301, L"Plain Colours"), kPlainColoursBoard});
    return items;
}

void CBoardSettings::Load(const CSettingsStore& settings)
{
    m_sound = settings.GetInt(kSoundEnabledKey, 0) != 0;
    m_showArrow = settings.GetInt(kShowArrowKey, 0) != 0;
    m_pieces = settings.GetInt(kDefaultPiecesKey, 0);
    m_board = settings.GetInt(kDefaultBoardKey, 0);
}

void CBoardSettings::Save(CSettingsStore& settings) const
{
    settings.SetInt(kSoundEnabledKey, m_sound ? 1 : 0);
    settings.SetInt(kShowArrowKey, m_showArrow ? 1 : 0);
    settings.SetInt(kDefaultPiecesKey, m_pieces);
    settings.SetInt(kDefaultBoardKey, m_board);
    settings.SetInt(kDarkSquareColourKey, static_cast<int32_t>(m_darkColour));
    settings.SetInt(kLightSquareColourKey, static_cast<int32_t>(m_lightColour));
}

CustomColours GreyCustomColours()
{
    CustomColours colours{};
    for (uint32_t k = 0; k < colours.size(); ++k) {
        // Level 1 is 17, or 0x11, giving 0x111111; level 15 is 255, giving white.
        const uint32_t level = 17 * k;
        colours[k] = level | level << 8 | level << 16;
    }
    return colours;
}

void ReadCustomColours(const CSettingsStore& settings, CustomColours& colours)
{
    const SettingBlob& blob = settings.GetBlob(kCustomColoursKey);
    unsigned char bytes[sizeof(CustomColours)];
    // The buffer starts as the present colours, so a short block replaces only its own length: 8
    // bytes change the first two colours and leave fourteen. Working on bytes also allows a block
    // that ends inside a colour.
    std::memcpy(bytes, colours.data(), sizeof bytes);
    std::copy_n(blob.begin(), std::min(blob.size(), sizeof bytes), bytes);
    std::memcpy(colours.data(), bytes, sizeof bytes);
}

void WriteCustomColours(const CustomColours& colours, CSettingsStore& settings)
{
    settings.SetBlob(kCustomColoursKey, colours.data(), sizeof(CustomColours));
}

} // namespace talvorn
