#pragma once
// The program-wide store of settings: a map from a key text to one typed
// value (an integer, a text or a byte block), with keys like
// "ChessFrame:LastDB" (component, colon, setting; the colon has no meaning
// to the store). Keys compare exactly. Load and Save read and write the
// settings file form:
//
//   u32 count N, then N entries of
//     u16 key length L (bytes that follow, the zero included), key in UTF-8, 0
//     u8  type code: 0 integer, 1 text, 2 byte block
//     value: type 0 i32; type 1 a text in the key's form; type 2 u32 count M, M bytes
//   All integers little-endian; no header or version.
//
// The store takes no lock; the program uses it from the user-interface thread.

#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

using SettingBlob = std::vector<unsigned char>;

// Every entry carries all three value fields; the type code says which one is
// the value. A set operation writes its own field and the type code only.
struct CSettingValue {
    enum Type : int32_t { typeInt = 0, typeString = 1, typeBlob = 2 };

    int32_t m_type = typeInt;
    std::wstring m_text;
    SettingBlob m_block;
    int32_t m_int = 0;
};

class CSettingsStore {
public:
    CSettingsStore() = default;
    CSettingsStore(const CSettingsStore& other);
    // Removes every entry, then copies each entry of other: its type code and
    // the value field the type code names.
    CSettingsStore& operator=(const CSettingsStore& other);
    CSettingsStore(CSettingsStore&&) noexcept = default;
    CSettingsStore& operator=(CSettingsStore&&) noexcept = default;

    void SetInt(std::wstring_view key, int32_t value);
    void SetString(std::wstring_view key, std::wstring_view text);
    void SetBlob(std::wstring_view key, const void* bytes, size_t count);

    // Getters read the field of their own kind whatever the type code says.
    int32_t GetInt(std::wstring_view key, int32_t defaultValue) const;
    bool GetBool(std::wstring_view key, bool defaultValue) const;
    std::wstring GetString(std::wstring_view key) const;
    std::wstring GetStringDefault(std::wstring_view key, std::wstring_view defaultText) const;
    // The entry's block, or one shared empty block for a missing key.
    const SettingBlob& GetBlob(std::wstring_view key) const;

    const CSettingValue* FindEntry(std::wstring_view key) const;
    CSettingValue* FindEntry(std::wstring_view key);
    void RemoveKey(std::wstring_view key);
    void RemoveAll();

    size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }
    // Visits the entries in key order.
    void ForEach(const std::function<void(const std::wstring& key, const CSettingValue& value)>& visit) const;

    // Merges the settings file form from the stream's position into the
    // store: a key in the file takes the file's value, keys the file doesn't
    // name stay. Reading stops at the end of the data: an entry the data cuts
    // short is not taken and the entries before it are. Returns false when
    // the data ended early.
    bool Load(CFile& stream);
    // Writes every entry in the settings file form. Write errors raise
    // CFileException.
    void Save(CFile& stream) const;

private:
    CSettingValue& Entry(std::wstring_view key);

    std::map<std::wstring, CSettingValue, std::less<>> m_entries;
};

} // namespace talvorn
