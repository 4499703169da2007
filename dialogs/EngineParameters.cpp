/*
 * Keeps one engine's options and moves their values between the settings store and the texts the
 * controls show. LoadEngine fills the option list, and the value methods then walk
 * ControlledOptions, so the text at a given index in a value list belongs to the option at the
 * same index there. Option values are stored under keys made from the option's and the engine's
 * names, so LoadEngine has to come first. The strength limit is held apart from the options and
 * has two settings keys of its own.
 */
#include "dialogs/EngineParameters.h"

#include "dialogs/ComboItem.h"
#include "dialogs/TimeControlRows.h"
#include "engineplay/EngineLibrary.h"
#include "engineplay/InstalledEngines.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "core/util/SettingKeys.h"

#include <cwchar>

namespace talvorn {

namespace {

constexpr unsigned kStringSimulateElo = 549;

// The program's own exceptions give their message text; one with an empty text, like a foreign
// exception, falls back to what(), read as UTF-8.
std::wstring ReasonOf(const std::exception& failure)
{
    if (const auto* own = dynamic_cast<const CException*>(&failure)) {
        std::wstring text = own->GetMessageText();
        if (!text.empty()) return text;
    }
    return Utf8ToWide(failure.what());
}

// A signed decimal number at the start of the text; 0 without one.
int LeadingNumber(const std::wstring& text)
{
    // The sign is taken off before the digits are read and put back afterwards: "-12" hands "12"
    // to EditNumber and negates the result.
    const bool negative = !text.empty() && text[0] == L'-';
    const int value = EditNumber(negative ? text.substr(1) : text);
    return negative ? -value : value;
}

} // namespace

bool HasOptionControl(const CEngineOption& option)
{
    // The range test relies on the four kinds with controls having consecutive values.
    return option.m_type >= kOptionSpin && option.m_type <= kOptionCombo;
}

// Integer division drops the remainder of the distance from the minimum: with minimum 1320,
// position 1390 is 70 / 25 = 2 whole steps up, so 1370.
int SnapElo(int position, int minimum) { return minimum + (position - minimum) / kEloLineSize * kEloLineSize; }

std::wstring SimulateEloCaption(int elo)
{
    std::wstring format = ResourceTextOr(kStringSimulateElo, L"Simulate %d Elo");
    // The placeholder is replaced as plain text, so the resource string is not used as a printf
    // format; one without %d comes back unchanged.
    const size_t at = format.find(L"%d");
    if (at != std::wstring::npos) format.replace(at, 2, std::to_wstring(elo));
    return format;
}

bool CEngineParameters::LoadEngine(const std::wstring& name, const CRegistry& registry, std::wstring& error)
{
    error.clear();
    // A failed load is remembered too: asking again for the same name returns false with an empty
    // error and does not try the library again.
    if (m_loaded && name == m_engineName) return HasPage();
    m_engineName = name;
    m_loaded = true;
    // Everything of the previous engine goes before the load, so an empty name or a failure cannot
    // leave its options behind.
    m_options.clear();
    m_eloOption = CEngineOption();
    m_eloLimit = false;
    if (name.empty()) return false;
    const std::wstring path = GetEnginePath(name, registry);
    try {
        // A library the program already holds is read in place. Otherwise the temporary one lives
        // only to the end of the try block, so what the page needs is assigned to members before
        // that.
        const CEngineLibrary* library = CEngineLibrary::FindLoadedLibrary(path);
        CEngineLibrary temporary;
        if (library == nullptr) {
            temporary.Load(path, false);
            library = &temporary;
        }
        m_options = library->GetOptions();
        m_eloLimit = library->SupportsStrengthLimit();
        if (m_eloLimit) m_eloOption = library->GetEloOption();
    } catch (const std::exception& failure) {
        // The page stays without options: the sheet opens without it and the
        // user can choose another engine.
        m_options.clear();
        m_eloLimit = false;
        // Without a path the engine's name stands before the reason.
        error = (path.empty() ? name : path) + L": " + ReasonOf(failure);
        return false;
    }
    return HasPage();
}

std::vector<const CEngineOption*> CEngineParameters::ControlledOptions() const
{
    // The pointers lead into m_options and are valid only until that vector changes, as it does
    // when LoadEngine gets a new name.
    std::vector<const CEngineOption*> options;
    for (const CEngineOption& option : m_options)
        if (HasOptionControl(option)) options.push_back(&option);
    return options;
}

std::vector<std::wstring> CEngineParameters::LoadValues(const CSettingsStore& settings) const
{
    std::vector<std::wstring> values;
    for (const CEngineOption* option : ControlledOptions()) {
        const std::wstring key = MakeEngineOptionKey(option->m_name, m_engineName);
        switch (option->m_type) {
        case kOptionSpin: values.push_back(std::to_wstring(settings.GetInt(key, option->m_defaultValue))); break;
        case kOptionCheck:
            // A stored number other than 0 shows as "1", the one text SaveValues stores as
            // checked.
            values.push_back(settings.GetInt(key, option->m_defaultValue != 0 ? 1 : 0) != 0 ? L"1" : L"0");
            break;
        default:
            // FindEntry tells a stored empty text from a missing entry; only the missing one takes
            // the default.
            values.push_back(settings.FindEntry(key) != nullptr ? settings.GetString(key) : option->m_defaultText);
            break;
        }
    }
    return values;
}

void CEngineParameters::SaveValues(const std::vector<std::wstring>& values, CSettingsStore& settings) const
{
    const std::vector<const CEngineOption*> options = ControlledOptions();
    // A shorter value list leaves the settings of the remaining options as they are.
    for (size_t i = 0; i < options.size() && i < values.size(); ++i) {
        const std::wstring key = MakeEngineOptionKey(options[i]->m_name, m_engineName);
        switch (options[i]->m_type) {
        case kOptionSpin: settings.SetInt(key, LeadingNumber(values[i])); break;
        case kOptionCheck: settings.SetInt(key, values[i] == L"1" ? 1 : 0); break;
        default: settings.SetString(key, values[i]); break;
        }
    }
}

// An empty store has no entries, so LoadValues falls back to the default of each option, in the
// form the controls show.
std::vector<std::wstring> CEngineParameters::DefaultValues() const { return LoadValues(CSettingsStore()); }

int CEngineParameters::LoadSimulatedElo(const CSettingsStore& settings) const
{
    const int stored = settings.GetInt(kSimulatedEloKey, 0);
    return stored != 0 ? stored : m_eloOption.m_defaultValue;
}

void CEngineParameters::StoreDefaults(CSettingsStore& settings) const
{
    // These two keys carry no engine name, so an engine without a strength limit leaves them
    // alone.
    if (m_eloLimit) {
        settings.SetInt(kLimitEloKey, 0);
        settings.SetInt(kSimulatedEloKey, m_eloOption.m_defaultValue);
    }
    for (const CEngineOption* option : ControlledOptions())
        option->StoreDefault(m_engineName, settings);
}

bool CEngineParameters::DiffersFromDefaults(const std::vector<std::wstring>& values, bool limitElo, int elo) const
{
    // A switched-on limit is a difference by itself, whatever the rating, because StoreDefaults
    // switches it off.
    if (m_eloLimit && (limitElo || elo != m_eloOption.m_defaultValue)) return true;
    const std::vector<const CEngineOption*> options = ControlledOptions();
    const std::vector<std::wstring> defaults = DefaultValues();
    for (size_t i = 0; i < options.size() && i < values.size(); ++i) {
        // Numbers are compared by value, so two texts that read as the same number do not differ;
        // the other kinds compare their exact texts.
        if (options[i]->m_type == kOptionSpin) {
            if (LeadingNumber(values[i]) != options[i]->m_defaultValue) return true;
        } else if (values[i] != defaults[i]) {
            return true;
        }
    }
    return false;
}

} // namespace talvorn
