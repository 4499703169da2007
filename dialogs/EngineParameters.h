#pragma once
// The Parameters page without windows: the chosen engine's options (read
// from its library, loaded for the purpose when the program has not loaded
// it), its strength limit, the values the option controls show and store
// under "<engine>:<option>", and the "Set Defaults" rules.

#include "engineplay/EngineOption.h"
#include "core/util/SettingsStore.h"

#include <string>
#include <vector>

namespace talvorn {

class CRegistry;

inline constexpr int kEloLineSize = 25;
inline constexpr int kEloPageSize = 100;

// Kinds 1 to 4 get a control; no kind, buttons, files and folders none.
bool HasOptionControl(const CEngineOption& option);
// Snapped down to a step of 25 from the minimum.
int SnapElo(int position, int minimum);
// String 549 "Simulate %d Elo" with the rating.
std::wstring SimulateEloCaption(int elo);

class CEngineParameters {
public:
    // Reads the engine's options when the name differs from the current
    // engine's. True when the engine has options or a strength limit. A
    // library that does not load leaves no options and its reason in
    // `error` ("<library>: <reason>"); an empty name is no engine.
    bool LoadEngine(const std::wstring& name, const CRegistry& registry, std::wstring& error);
    bool HasPage() const { return !m_options.empty() || m_eloLimit; }

    // The options that have controls, in order.
    std::vector<const CEngineOption*> ControlledOptions() const;
    // What each controlled option's control shows: kind 1 the number, kind 2
    // "0" or "1", kinds 3 and 4 the text.
    std::vector<std::wstring> LoadValues(const CSettingsStore& settings) const;
    void SaveValues(const std::vector<std::wstring>& values, CSettingsStore& settings) const;
    std::vector<std::wstring> DefaultValues() const;

    // "AIKernel:SimulatedElo", the Elo option's default when missing or 0.
    int LoadSimulatedElo(const CSettingsStore& settings) const;
    // "Set Defaults": no limit, the default rating, every option's default.
    void StoreDefaults(CSettingsStore& settings) const;
    // Whether "Set Defaults" would change anything the page shows.
    bool DiffersFromDefaults(const std::vector<std::wstring>& values, bool limitElo, int elo) const;

    std::vector<CEngineOption> m_options;
    CEngineOption m_eloOption;
    bool m_eloLimit = false;
    std::wstring m_engineName;
    bool m_loaded = false;
};

} // namespace talvorn
