#pragma once
// The options of one loaded engine: the ordinary ones listed for the user,
// the special ones the host drives itself (multiple lines, pondering, search
// moves, strength limit and rating), the values applied to the engine, and
// the values in force.

#include "engineplay/EngineOption.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

class CSettingsStore;
class IEngineBinding;

class CEngineOptionSet {
public:
    // Sends one option to the engine; false when it was not taken.
    using OptionSender = std::function<bool(const std::wstring& name, const std::wstring& value)>;

    CEngineOptionSet();
    ~CEngineOptionSet();
    CEngineOptionSet(CEngineOptionSet&&) noexcept;
    CEngineOptionSet& operator=(CEngineOptionSet&&) noexcept;

    // Back to the state of no engine loaded.
    void Reset();
    // Reads the engine's option list (replacing the listed options and the
    // applied values; each listed option's default is stored under
    // engineName).
    void Read(IEngineBinding& engine, const std::wstring& engineName);
    // True when the option is kept out of the listed options; notes the
    // special names.
    bool Classify(const CEngineOption& option);
    // Sends the hash size and every listed option whose program value differs
    // from the applied one.
    void Apply(const CSettingsStore& program, const std::wstring& engineName, const OptionSender& send);
    // Apply would send something: the hash size or a listed option differs.
    bool Differs(const CSettingsStore& program, const std::wstring& engineName) const;
    bool SetMultiPV(int count, const OptionSender& send);
    void SetStrengthLimit(bool limit, int elo, const OptionSender& send);

    std::vector<CEngineOption> m_options;
    // Every option the engine describes, the specially handled ones too.
    std::vector<CEngineOption> m_allOptions;
    std::unique_ptr<CSettingsStore> m_applied;
    bool m_supportsMultiPv = false;
    bool m_supportsPonder = false;
    bool m_supportsSearchMoves = false;
    bool m_supportsStrengthLimit = false;
    CEngineOption m_eloOption;
    bool m_strengthLimitInForce = false;
    int m_eloInForce = 0;
    int m_multiPvInForce = 1;
    int m_hashInForce = 0;
};

} // namespace talvorn
