/*
 * Turns the option lines an engine describes into typed options and carries their values between
 * settings stores. A line is first cut into words, each flagged as keyword or value, and Parse
 * then pairs every keyword with the word after it. The value methods share one store key, built
 * from the engine's and the option's name, and branch on the type: numbers for spin and check,
 * text for the text types, nothing for buttons. They need an option for which Parse returned true.
 */
#include "engineplay/EngineOption.h"

#include "core/util/SettingsStore.h"

#include <array>

namespace talvorn {

namespace {

constexpr std::array<const wchar_t*, 7> kKeywords = {L"option", L"name", L"type", L"default", L"min", L"max", L"var"};

bool IsKeyword(const std::wstring& word)
{
    for (const wchar_t* keyword : kKeywords)
        if (word == keyword) return true;
    return false;
}

// A decimal number as the C library's atoi reads it (leading blanks, a sign,
// digits up to the first other character), clamped to 32 bits.
int32_t ParseDecimal(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // One past INT32_MAX may still go on, so that "-2147483648" is read exactly. Anything
        // larger stops here, before the 64-bit value could overflow, and is clamped below:
        // "99999999999" stops at 9999999999 and gives INT32_MAX.
        if (value > int64_t(INT32_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

std::wstring MakeEngineOptionKey(const std::wstring& option, const std::wstring& engineName)
{
    // Without the engine's name in the key, options of the same name in two engines would share
    // one stored value.
    if (engineName.empty()) return option;
    return engineName + L':' + option;
}

namespace {

// Fills two vectors of equal length: keyword[i] tells whether words[i] is a keyword. The line:
// option name Clear Hash type button, gives five words, where "Clear Hash" and "button" are the
// two that are not flagged.
void SplitOptionLine(const std::wstring& line, std::vector<std::wstring>& words, std::vector<bool>& keyword)
{
    words.clear();
    keyword.clear();
    // Step 1: raw words; a quoted word keeps its blanks and is never a keyword.
    struct Raw {
        std::wstring text;
        bool quoted;
    };
    std::vector<Raw> raw;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == L' ' || line[i] == L'\t' || line[i] == L'\r' || line[i] == L'\n') {
            ++i;
        } else if (line[i] == L'"') {
            // Without a closing quote the word runs to the end of the line. An empty pair of
            // quotes still makes a word, which lets a line give an empty default.
            const size_t close = line.find(L'"', i + 1);
            const size_t end = close == std::wstring::npos ? line.size() : close;
            raw.push_back({line.substr(i + 1, end - i - 1), true});
            i = close == std::wstring::npos ? line.size() : close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != L' ' && line[end] != L'\t' && line[end] != L'"' &&
                   line[end] != L'\r' && line[end] != L'\n')
                ++end;
            raw.push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
    // Step 2: keywords stay alone, runs of other words are joined.
    bool joining = false;
    for (auto& word : raw) {
        if (!word.quoted && IsKeyword(word.text)) {
            words.push_back(std::move(word.text));
            keyword.push_back(true);
            joining = false;
        } else if (joining) {
            // One blank is put between joined words, however many stood there; only blanks inside
            // quotes keep their number.
            words.back() += L' ';
            words.back() += word.text;
        } else {
            words.push_back(std::move(word.text));
            keyword.push_back(false);
            joining = true;
        }
    }
}

} // namespace

// The keyword flags are dropped here, so a quoted "name" can't be told from the keyword in the
// result. Parse calls SplitOptionLine itself because it needs them.
void ParseEngineOptionLine(const std::wstring& line, std::vector<std::wstring>& words)
{
    std::vector<bool> keyword;
    SplitOptionLine(line, words, keyword);
}

EngineOptionType EngineOptionTypeFromName(const std::wstring& text)
{
    struct Entry {
        const wchar_t* name;
        EngineOptionType type;
    };
    static constexpr Entry kTypes[] = {
        {L"int", kOptionSpin},        {L"spin", kOptionSpin},     {L"check", kOptionCheck}, {L"logic", kOptionCheck},
        {L"bool", kOptionCheck},      {L"string", kOptionString}, {L"text", kOptionString}, {L"combo", kOptionCombo},
        {L"button", kOptionButton},   {L"file", kOptionFile},     {L"files", kOptionFiles}, {L"folder", kOptionFolder},
        {L"folders", kOptionFolders},
    };
    // The comparison is exact, case included: "Spin" gives kOptionUnknown, and Parse then refuses
    // the line.
    for (const auto& entry : kTypes)
        if (text == entry.name) return entry.type;
    return kOptionUnknown;
}

bool CEngineOption::Parse(const std::wstring& line)
{
    *this = CEngineOption();
    std::vector<std::wstring> words;
    std::vector<bool> isKeyword;
    SplitOptionLine(line, words, isKeyword);
    if (words.empty() || !isKeyword[0] || words[0] != L"option") return false;
    size_t i = 1;
    while (i < words.size()) {
        // Runs of other words are already joined and each value is consumed with its keyword, so
        // this can only be the word right after the leading "option".
        if (!isKeyword[i]) { // a stray word without a keyword
            ++i;
            continue;
        }
        // A keyword at the end of the line, or directly before another keyword, has no value, and
        // that fails the whole line. An unquoted option name that contains a keyword such as
        // "type" can fail here too.
        if (i + 1 >= words.size() || isKeyword[i + 1]) return false;
        const std::wstring& keyword = words[i];
        const std::wstring& value = words[i + 1];
        if (keyword == L"name") {
            m_name = value;
        } else if (keyword == L"type") {
            m_type = EngineOptionTypeFromName(value);
        } else if (keyword == L"default") {
            m_defaultText = value;
        } else if (keyword == L"min") {
            m_min = ParseDecimal(value);
            // One bound is enough to mark the range as given; the other then keeps its 32-bit
            // limit.
            m_rangeGiven = true;
        } else if (keyword == L"max") {
            m_max = ParseDecimal(value);
            m_rangeGiven = true;
        } else if (keyword == L"var") {
            // Repeated var entries add up in line order, while a repeat of another keyword
            // replaces the earlier value.
            m_values.push_back(value);
        }
        i += 2;
    }
    // The default is converted only after the loop, because it may stand before the type in the
    // line. A spin without a default gets 0, and a check is on only for the exact text "true".
    if (m_type == kOptionUnknown || m_name.empty()) return false;
    if (m_type == kOptionSpin)
        m_defaultValue = ParseDecimal(m_defaultText);
    else if (m_type == kOptionCheck)
        m_defaultValue = m_defaultText == L"true" ? 1 : 0;
    return true;
}

bool CEngineOption::IsTextType() const
{
    switch (m_type) {
    case kOptionString:
    case kOptionCombo:
    case kOptionFile:
    case kOptionFiles:
    case kOptionFolder:
    case kOptionFolders: return true;
    default: return false;
    }
}

void CEngineOption::StoreDefault(const std::wstring& engineName, CSettingsStore& store) const
{
    const std::wstring key = MakeEngineOptionKey(m_name, engineName);
    if (m_type == kOptionSpin || m_type == kOptionCheck)
        store.SetInt(key, m_defaultValue);
    else if (IsTextType())
        store.SetString(key, m_defaultText);
}

void CEngineOption::CopyValue(const std::wstring& engineName, const CSettingsStore& from, CSettingsStore& to) const
{
    // Source and target use the same key, so a value keeps its engine prefix when copied. For a
    // check, a nonzero number is written as 1.
    const std::wstring key = MakeEngineOptionKey(m_name, engineName);
    if (from.FindEntry(key) == nullptr)
        StoreDefault(engineName, to);
    else if (m_type == kOptionSpin)
        to.SetInt(key, from.GetInt(key, m_defaultValue));
    else if (m_type == kOptionCheck)
        to.SetInt(key, from.GetInt(key, m_defaultValue) != 0 ? 1 : 0);
    else if (IsTextType())
        to.SetString(key, from.GetString(key));
}

bool CEngineOption::IsSameValue(const std::wstring& engineName, const CSettingsStore& program,
                                const CSettingsStore& applied) const
{
    const std::wstring key = MakeEngineOptionKey(m_name, engineName);
    // An option the program store doesn't hold counts as unchanged, so nothing is sent for it.
    // This test must come before the one on the applied store, which reports a difference when
    // only that store lacks the key.
    if (program.FindEntry(key) == nullptr || m_type == kOptionButton) return true;
    if (applied.FindEntry(key) == nullptr) return false;
    if (m_type == kOptionSpin) return program.GetInt(key, 0) == applied.GetInt(key, 0);
    // Checks compare as on or off: 1 and 5 are the same value.
    if (m_type == kOptionCheck) return (program.GetInt(key, 0) != 0) == (applied.GetInt(key, 0) != 0);
    return program.GetString(key) == applied.GetString(key);
}

std::wstring CEngineOption::FormatValue(const std::wstring& engineName, const CSettingsStore& store) const
{
    const std::wstring key = MakeEngineOptionKey(m_name, engineName);
    // Numeric types fall back to the parsed default when the store has no entry.
    if (m_type == kOptionSpin) return std::to_wstring(store.GetInt(key, m_defaultValue));
    if (m_type == kOptionCheck) return store.GetInt(key, m_defaultValue) != 0 ? L"true" : L"false";
    if (IsTextType()) return store.GetString(key);
    return std::wstring();
}

} // namespace talvorn
