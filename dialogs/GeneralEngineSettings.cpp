#include "dialogs/GeneralEngineSettings.h"

namespace talvorn {

const std::vector<std::wstring>& HashSizeTexts()
{
    static const std::vector<std::wstring> texts = {L"1", L"2", L"4", L"8", L"16", L"32", L"64", L"128"};
    return texts;
}

int HashSizeIndex(int megabytes)
{
    const std::vector<std::wstring>& texts = HashSizeTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == std::to_wstring(megabytes)) return static_cast<int>(i);
    return 0;
}

std::vector<CComboItem> BookModeItems()
{
    return {{ResourceTextOr(243, L"Best Move"), 0}, {ResourceTextOr(244, L"Tournament"), 1},
            {ResourceTextOr(245, L"Blitz"), 2},     {ResourceTextOr(246, L"Gambit"), 3},
            {ResourceTextOr(247, L"Random"), 4},    {ResourceTextOr(248, L"Off"), 5}};
}

void CGeneralEngineSettings::Load(const CSettingsStore& settings)
{
    m_coach = settings.GetInt(L"Tutor:Enabled", 0) != 0;
    m_ponder = settings.GetInt(L"AIKernel:Ponder", 0) != 0;
    m_engineName = settings.GetString(L"AIKernel:EngineName");
    m_hash = settings.GetInt(L"Engine:Hash", 0);
    m_bookPath = settings.GetString(L"AIKernel:BookPath");
    m_bookMode = settings.GetInt(L"AIKernel:BookMode", 0);
}

void CGeneralEngineSettings::Save(CSettingsStore& settings, const std::wstring& enginePath) const
{
    settings.SetInt(L"Tutor:Enabled", m_coach ? 1 : 0);
    settings.SetInt(L"AIKernel:Ponder", m_ponder ? 1 : 0);
    if (!m_engineName.empty()) {
        settings.SetString(L"AIKernel:EngineName", m_engineName);
        settings.SetString(L"AIKernel:EnginePath", enginePath);
    }
    settings.SetInt(L"AIKernel:BookMode", m_bookMode);
    if (m_hash != 0) settings.SetInt(L"Engine:Hash", m_hash);
    settings.SetString(L"AIKernel:BookPath", m_bookPath);
}

} // namespace talvorn
