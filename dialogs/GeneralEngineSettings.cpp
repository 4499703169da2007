/*
 * Moves the Engine page's values between a struct and the settings store, and supplies the entries
 * for its hash and book lists. Load reads each number with 0 as the default, while Save writes
 * some values only under a condition, so a skipped key keeps what the store already holds.
 */
#include "dialogs/GeneralEngineSettings.h"
#include "core/util/SettingKeys.h"

namespace talvorn {

const std::vector<std::wstring>& HashSizeTexts()
{
    static const std::vector<std::wstring> texts = {L"1", L"2", L"4", L"8", L"16", L"32", L"64", L"128"};
    return texts;
}

int HashSizeIndex(int megabytes)
{
    const std::vector<std::wstring>& texts = HashSizeTexts();
    // The number is compared as text: 64 gives index 6, while 0 or 100 matches no entry and falls
    // through to index 0.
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
    m_coach = settings.GetInt(kCoachEnabledKey, 0) != 0;
    m_ponder = settings.GetInt(kPonderKey, 0) != 0;
    m_engineName = settings.GetString(kEngineNameKey);
    m_hash = settings.GetInt(kEngineHashKey, 0);
    m_bookPath = settings.GetString(kBookPathKey);
    m_bookMode = settings.GetInt(kBookModeKey, 0);
}

void CGeneralEngineSettings::Save(CSettingsStore& settings, const std::wstring& enginePath) const
{
    settings.SetInt(kCoachEnabledKey, m_coach ? 1 : 0);
    settings.SetInt(kPonderKey, m_ponder ? 1 : 0);
    // Name and path are written or skipped together, so the stored path stays with the stored
    // name.
    if (!m_engineName.empty()) {
        settings.SetString(kEngineNameKey, m_engineName);
        settings.SetString(kEnginePathKey, enginePath);
    }
    settings.SetInt(kBookModeKey, m_bookMode);
    // Load also yields 0 when no size is stored, so a load and save without changes doesn't create
    // the key.
    if (m_hash != 0) settings.SetInt(kEngineHashKey, m_hash);
    settings.SetString(kBookPathKey, m_bookPath);
}

} // namespace talvorn
