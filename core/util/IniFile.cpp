/*
 * Turns INI text into flat settings: Load opens the file and passes it to ReadInto, which
 * remembers the current section while it walks the lines and stores each pair under a combined
 * key. GetString then looks up that combined key.
 */
#include "core/util/IniFile.h"

#include "core/util/TextUtilities.h"

namespace talvorn {

void CIniFile::Load()
{
    m_textFile.Open(GetFile());
    ReadInto(m_textFile, m_store);
}

void CIniFile::InitNew() { m_textFile.Open(GetFile(), true); }

std::wstring CIniFile::GetString(std::wstring_view key, std::wstring_view defaultText) const
{
    return m_store.GetStringDefault(key, defaultText);
}

void CIniFile::ReadInto(CTextFile& reader, CSettingsStore& store)
{
    std::wstring section;
    std::wstring line;
    while (reader.ReadLine(line)) {
        if (!line.empty() && line.front() == L'[') {
            section = TrimWhitespace(line);
            const size_t first = section.find_first_not_of(L"[]");
            const size_t last = section.find_last_not_of(L"[]");
            // "[Book]" gives "Book"; "[]" gives an empty section, so the keys after it are stored
            // without a prefix.
            section = first == std::wstring::npos ? std::wstring() : section.substr(first, last - first + 1);
            continue;
        }
        // The first "=" splits the line, so "a=b=c" stores "b=c" under "a". Lines without one are
        // skipped.
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue;
        const std::wstring key = TrimWhitespace(std::wstring_view(line).substr(0, equals));
        const std::wstring value = TrimWhitespace(std::wstring_view(line).substr(equals + 1));
        store.SetString(section.empty() ? key : section + L":" + key, value);
    }
}

} // namespace talvorn
