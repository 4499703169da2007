/*
 * Keeps track of what a loaded engine offers and what it was last told, so that only changes are
 * sent. Read fills the option lists through Classify and records the defaults as applied; Apply
 * and Differs then compare the program's settings with that record. Hash size, line count and
 * strength are tracked apart, each in its own value in force. Sending is left to the caller's
 * OptionSender, and the engine name must be the same in all these calls because it is part of the
 * store keys.
 */
#include "engineplay/EngineOptionSet.h"

#include "core/util/CodePage.h"
#include "core/util/SettingKeys.h"
#include "core/util/SettingsStore.h"
#include "engineplay/EngineBinding.h"

#include <cstdint>
#include <cwctype>
#include <utility>

namespace talvorn {

namespace {

bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    // Both must end together, otherwise "hash" would match "hash table".
    return i == a.size() && b[i] == 0;
}

} // namespace

// The applied store exists from the start, so the other methods use it without a null test. Only a
// moved-from set lacks it, until it is assigned a new one.
CEngineOptionSet::CEngineOptionSet() : m_applied(std::make_unique<CSettingsStore>()) { }

// These are defined here because the unique_ptr needs the complete CSettingsStore, which the
// header only declares.
CEngineOptionSet::~CEngineOptionSet() = default;
CEngineOptionSet::CEngineOptionSet(CEngineOptionSet&&) noexcept = default;
CEngineOptionSet& CEngineOptionSet::operator=(CEngineOptionSet&&) noexcept = default;

void CEngineOptionSet::Reset() { *this = CEngineOptionSet(); }

// Asks for each option twice, first for the length and then for the text. A zero answer to the
// first call ends the list; a bad length, a failed second call or an unreadable line skips just
// that option. The capability flags and values in force are not cleared here, Reset does that.
void CEngineOptionSet::Read(IEngineBinding& engine, const std::wstring& engineName)
{
    m_options.clear();
    m_allOptions.clear();
    m_applied = std::make_unique<CSettingsStore>();
    // Bounds against a library that never ends its list or asks for absurd
    // buffers.
    constexpr int kMaxOptions = 4096;
    constexpr int kMaxLineLength = 1 << 16;
    for (int index = 0; index < kMaxOptions; ++index) {
        int length = 0;
        if (engine.DescribeOption(index, nullptr, 0, &length) == 0) break;
        if (length <= 0 || length > kMaxLineLength) continue;
        std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
        if (engine.DescribeOption(index, buffer.data(), length, &length) == 0) continue;
        // Cuts the text at its first null character, as the engine may have written less than the
        // length it announced.
        buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
        CEngineOption option;
        if (!option.Parse(Utf16UnitsToWide(buffer))) continue;
        // The copy must be taken before the option is moved into the listed ones.
        m_allOptions.push_back(option);
        if (!Classify(option)) m_options.push_back(std::move(option));
    }
    // The engine is taken to start with its own defaults, so Apply sends only values that differ
    // from them.
    for (const CEngineOption& option : m_options)
        option.StoreDefault(engineName, *m_applied);
}

bool CEngineOptionSet::Classify(const CEngineOption& option)
{
    const std::wstring& name = option.m_name;
    for (const wchar_t* hidden : {L"hash", L"clear hash", L"ownBook", L"ownBookPath", L"nalimovPath", L"nalimovCache"})
        if (EqualsNoCase(name, hidden)) return true;
    // Options the host drives itself: their presence is all it needs to know.
    static constexpr std::pair<const wchar_t*, bool CEngineOptionSet::*> kCapabilities[] = {
        {L"multiPV", &CEngineOptionSet::m_supportsMultiPv},
        {L"ponder", &CEngineOptionSet::m_supportsPonder},
        {L"UCI_SearchMoves", &CEngineOptionSet::m_supportsSearchMoves},
        {L"UCI_LimitStrength", &CEngineOptionSet::m_supportsStrengthLimit},
    };
    for (const auto& [capabilityName, flag] : kCapabilities)
        if (EqualsNoCase(name, capabilityName)) {
            this->*flag = true;
            return true;
        }
    if (EqualsNoCase(name, L"UCI_Elo")) {
        m_supportsStrengthLimit = true;
        m_eloOption = option;
        // The rating assumed before any is sent: the default, else the middle of the range, so
        // 1000 to 2800 gives 1900. The sum is 64-bit because a bound that was not given stands at
        // the 32-bit limit.
        if (option.m_defaultValue != 0)
            m_eloInForce = option.m_defaultValue;
        else if (option.m_rangeGiven)
            m_eloInForce = static_cast<int>((int64_t(option.m_min) + option.m_max) / 2);
        else
            m_eloInForce = 0;
        return true;
    }
    // Must stay behind the named tests, or UCI_Elo and the UCI_ capabilities would be hidden
    // without being noted.
    if (name.size() >= 4 && EqualsNoCase(name.substr(0, 4), L"UCI_")) return true;
    return false;
}

void CEngineOptionSet::Apply(const CSettingsStore& program, const std::wstring& engineName, const OptionSender& send)
{
    const int hash = program.GetInt(kEngineHashKey, 1);
    // The hash in force starts at 0, so a nonzero size is sent the first time. A refused size is
    // not recorded, and Differs keeps reporting it.
    if (hash != m_hashInForce && send(L"Hash", std::to_wstring(hash))) m_hashInForce = hash;
    for (const CEngineOption& option : m_options) {
        if (option.IsSameValue(engineName, program, *m_applied)) continue;
        // The copy comes first because the text sent is formatted from the applied store.
        option.CopyValue(engineName, program, *m_applied);
        send(option.m_name, option.FormatValue(engineName, *m_applied));
    }
}

bool CEngineOptionSet::Differs(const CSettingsStore& program, const std::wstring& engineName) const
{
    // The fallback of 1 must match the one in Apply, or the two would disagree when no hash is
    // stored.
    if (program.GetInt(kEngineHashKey, 1) != m_hashInForce) return true;
    for (const CEngineOption& option : m_options)
        if (!option.IsSameValue(engineName, program, *m_applied)) return true;
    return false;
}

bool CEngineOptionSet::SetMultiPV(int count, const OptionSender& send)
{
    if (!send(L"MultiPV", std::to_wstring(count))) return false;
    m_multiPvInForce = count;
    return true;
}

void CEngineOptionSet::SetStrengthLimit(bool limit, int elo, const OptionSender& send)
{
    if (!m_supportsStrengthLimit) return;
    if (limit != m_strengthLimitInForce && send(L"UCI_LimitStrength", limit ? L"true" : L"false"))
        m_strengthLimitInForce = limit;
    // A rating below 1 leaves the engine's rating as it is.
    if (elo >= 1 && elo != m_eloInForce && send(L"UCI_Elo", std::to_wstring(elo))) m_eloInForce = elo;
}

} // namespace talvorn
