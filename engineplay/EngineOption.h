#pragma once
// One option of an engine library, parsed from the description line the
// engine gives through DescribeOptionW, and the settings-store keys and
// values that belong to it.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

class CSettingsStore;

enum EngineOptionType : int32_t {
    kOptionUnknown = 0,
    kOptionSpin = 1,
    kOptionCheck = 2,
    kOptionString = 3,
    kOptionCombo = 4,
    kOptionButton = 5,
    kOptionFile = 6,
    kOptionFiles = 7,
    kOptionFolder = 8,
    kOptionFolders = 9,
};

// "<engine>:<option>", or the option's name alone when the engine has no name.
std::wstring MakeEngineOptionKey(const std::wstring& option, const std::wstring& engineName);
// Cuts a description line into words (double quotes group blanks into one
// word) and joins every run of non-keyword words into one word.
void ParseEngineOptionLine(const std::wstring& line, std::vector<std::wstring>& words);
EngineOptionType EngineOptionTypeFromName(const std::wstring& text);

class CEngineOption {
public:
    EngineOptionType m_type = kOptionUnknown;
    std::wstring m_name;
    std::vector<std::wstring> m_values; // combo choices, in order
    std::wstring m_defaultText;
    int32_t m_defaultValue = 0;
    int32_t m_min = INT32_MIN;
    int32_t m_max = INT32_MAX;
    bool m_rangeGiven = false;

    // Parses one description line; false (and the option unusable) when the
    // line is not an option, lacks a name or has no known type.
    bool Parse(const std::wstring& line);

    bool IsTextType() const;
    // Writes the default into `store` under the option's key; buttons have none.
    void StoreDefault(const std::wstring& engineName, CSettingsStore& store) const;
    // Copies the value from one store to the other (the default when `from`
    // has none).
    void CopyValue(const std::wstring& engineName, const CSettingsStore& from, CSettingsStore& to) const;
    // True when the program store's value equals the applied one, or when the
    // program store has no value for the option.
    bool IsSameValue(const std::wstring& engineName, const CSettingsStore& program,
                     const CSettingsStore& applied) const;
    // The value as the engine takes it: "%d", "true"/"false" or the text.
    std::wstring FormatValue(const std::wstring& engineName, const CSettingsStore& store) const;
};

} // namespace talvorn
