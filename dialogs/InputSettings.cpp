/*
 * Supplies the two combo lists of the Input page and carries its six values between the settings
 * store and CInputSettings. Each combo item pairs its text with the number that is stored.
 */
#include "dialogs/InputSettings.h"
#include "core/util/SettingKeys.h"

namespace talvorn {

std::vector<CComboItem> NewMoveItems()
{
    return {{ResourceTextOr(337, L"Ask"), 64},
            {ResourceTextOr(338, L"Overwrite"), 128},
            {ResourceTextOr(339, L"Insert"), 1024},
            {ResourceTextOr(340, L"New Line"), 512},
            {ResourceTextOr(341, L"New Main Line"), 2048}};
}

std::vector<CComboItem> NavigationItems()
{
    // Text 337 is shared with NewMoveItems, but "Ask" is 0 here and 64 there, so the two number
    // sets must stay apart.
    return {{ResourceTextOr(337, L"Ask"), 0},
            {ResourceTextOr(1191, L"Main Line"), 1},
            {ResourceTextOr(1192, L"Text"), 2}};
}

void CInputSettings::Load(const CSettingsStore& settings)
{
    // Any nonzero number reads as on, and Save writes back 1 or 0, so a stored 5 becomes 1.
    m_singleClick = settings.GetInt(kSingleClickKey, 0) != 0;
    m_legalMoves = settings.GetInt(kShowLegalMovesKey, 0) != 0;
    m_threatenedSquares = settings.GetInt(kThreatFieldsKey, 0) != 0;
    m_keepAlive = settings.GetInt(kKeepAliveKey, 0) != 0;
    // Both numbers are taken as stored, without a check against the combo lists.
    m_newMove = settings.GetInt(kMoveEnterTypeKey, 0);
    m_navigation = settings.GetInt(kGotoTypeKey, 0);
}

void CInputSettings::Save(CSettingsStore& settings) const
{
    settings.SetInt(kSingleClickKey, m_singleClick ? 1 : 0);
    settings.SetInt(kShowLegalMovesKey, m_legalMoves ? 1 : 0);
    settings.SetInt(kThreatFieldsKey, m_threatenedSquares ? 1 : 0);
    settings.SetInt(kKeepAliveKey, m_keepAlive ? 1 : 0);
    settings.SetInt(kMoveEnterTypeKey, m_newMove);
    settings.SetInt(kGotoTypeKey, m_navigation);
}

} // namespace talvorn
