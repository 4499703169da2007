#pragma once
// Reads an INI file (book and database descriptions) into a settings store:
// the value of key k in section S is stored under "S:k", keys before the first
// section under "k" alone.

#include "core/util/FileBase.h"
#include "core/util/SettingsStore.h"
#include "core/util/TextFile.h"

#include <string>
#include <string_view>

namespace talvorn {

class CIniFile : public CFileBase {
public:
    CIniFile() = default;

    // Reads the file line by line in the encoding its byte-order mark names.
    void Load() override;
    // A newly created file starts with the UTF-8 mark.
    void InitNew() override;

    // The value of "section:key", or defaultText.
    std::wstring GetString(std::wstring_view key, std::wstring_view defaultText = {}) const;
    const CSettingsStore& GetStore() const { return m_store; }

    // Reads INI lines from a stream into store (what Load does).
    static void ReadInto(CTextFile& reader, CSettingsStore& store);

private:
    CSettingsStore m_store;
    CTextFile m_textFile;
};

} // namespace talvorn
