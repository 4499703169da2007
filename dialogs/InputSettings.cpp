#include "dialogs/InputSettings.h"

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
    return {{ResourceTextOr(337, L"Ask"), 0},
            {ResourceTextOr(1191, L"Main Line"), 1},
            {ResourceTextOr(1192, L"Text"), 2}};
}

void CInputSettings::Load(const CSettingsStore& settings)
{
    m_singleClick = settings.GetInt(L"Zeziv:SingleClickInput", 0) != 0;
    m_legalMoves = settings.GetInt(L"Zeziv:ShowLegalMoves", 0) != 0;
    m_threatenedSquares = settings.GetInt(L"Zeziv:ThreatFields", 0) != 0;
    m_keepAlive = settings.GetInt(L"ChessFrame:KeepAlive", 0) != 0;
    m_newMove = settings.GetInt(L"AIGameController:MoveEnterType", 0);
    m_navigation = settings.GetInt(L"AIGameController:GotoType", 0);
}

void CInputSettings::Save(CSettingsStore& settings) const
{
    settings.SetInt(L"Zeziv:SingleClickInput", m_singleClick ? 1 : 0);
    settings.SetInt(L"Zeziv:ShowLegalMoves", m_legalMoves ? 1 : 0);
    settings.SetInt(L"Zeziv:ThreatFields", m_threatenedSquares ? 1 : 0);
    settings.SetInt(L"ChessFrame:KeepAlive", m_keepAlive ? 1 : 0);
    settings.SetInt(L"AIGameController:MoveEnterType", m_newMove);
    settings.SetInt(L"AIGameController:GotoType", m_navigation);
}

} // namespace talvorn
