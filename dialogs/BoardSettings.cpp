#include "dialogs/BoardSettings.h"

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

std::vector<CComboItem> PieceSetItems(const std::vector<std::wstring>& names)
{
    return IndexedItems(names);
}

std::vector<CComboItem> BoardItems(const std::vector<std::wstring>& names)
{
    std::vector<CComboItem> items = IndexedItems(names);
    items.push_back({ResourceTextOr(301, L"Plain Colours"), kPlainColoursBoard});
    return items;
}

void CBoardSettings::Load(const CSettingsStore& settings)
{
    m_sound = settings.GetInt(L"SoundManager:Enabled", 0) != 0;
    m_showArrow = settings.GetInt(L"Zeziv:ShowArrow", 0) != 0;
    m_pieces = settings.GetInt(L"BmpManager:DefaultPieces", 0);
    m_board = settings.GetInt(L"BmpManager:DefaultBoard", 0);
}

void CBoardSettings::Save(CSettingsStore& settings) const
{
    settings.SetInt(L"SoundManager:Enabled", m_sound ? 1 : 0);
    settings.SetInt(L"Zeziv:ShowArrow", m_showArrow ? 1 : 0);
    settings.SetInt(L"BmpManager:DefaultPieces", m_pieces);
    settings.SetInt(L"BmpManager:DefaultBoard", m_board);
    settings.SetInt(L"BmpManager:ColorDark", static_cast<int32_t>(m_darkColour));
    settings.SetInt(L"BmpManager:ColorLight", static_cast<int32_t>(m_lightColour));
}

CustomColours GreyCustomColours()
{
    CustomColours colours{};
    for (uint32_t k = 0; k < colours.size(); ++k) {
        const uint32_t level = 17 * k;
        colours[k] = level | level << 8 | level << 16;
    }
    return colours;
}

void ReadCustomColours(const CSettingsStore& settings, CustomColours& colours)
{
    const SettingBlob& blob = settings.GetBlob(kCustomColoursKey);
    unsigned char bytes[sizeof(CustomColours)];
    std::memcpy(bytes, colours.data(), sizeof bytes);
    std::copy_n(blob.begin(), std::min(blob.size(), sizeof bytes), bytes);
    std::memcpy(colours.data(), bytes, sizeof bytes);
}

void WriteCustomColours(const CustomColours& colours, CSettingsStore& settings)
{
    settings.SetBlob(kCustomColoursKey, colours.data(), sizeof(CustomColours));
}

} // namespace talvorn
