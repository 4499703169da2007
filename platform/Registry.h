#pragma once
// The registry stand-in: a tree of keys with named values kept in one plain
// text file in the program folder, written at installation and read (and
// sometimes updated) by the program.
//
// File form (UTF-8, one item a line):
//   ; comment
//   [HKEY_LOCAL_MACHINE\Software\Corvane\Engines4\Quendra 13]
//   @="/opt/talvorn/Engines/libquendra13.so"     the key's default value
//   "HelpRef"="Quendra"                          a string value
//   "Level"=dword:0000000a                       a 32-bit number in hex
// Key paths and value names are matched without regard to case; a key exists
// when it or any key below it is named. Lines that cannot be read are skipped.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace talvorn {

inline constexpr const wchar_t* kLocalMachineRoot = L"HKEY_LOCAL_MACHINE";
inline constexpr const wchar_t* kCurrentUserRoot = L"HKEY_CURRENT_USER";
// The registry file's name in the program folder.
inline constexpr const wchar_t* kRegistryFileName = L"registry.txt";

class CRegistry {
public:
    using Value = std::variant<std::wstring, uint32_t>;

    CRegistry() = default;
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // The program's registry, read from the program folder on first use.
    static CRegistry& Program();

    // Replaces the contents by the file's; a missing file gives an empty
    // registry and false. Other read errors throw CFileException.
    bool Load(const std::wstring& path);
    // Writes the whole registry, replacing the file atomically.
    void Save(const std::wstring& path) const;

    void LoadFromText(std::string_view utf8);
    std::string SaveToText() const;

    // `key` is a full path such as L"HKEY_LOCAL_MACHINE\\Software\\Corvane".
    bool KeyExists(const std::wstring& key) const;
    // Names of the keys directly below `key`, in the case they were written,
    // sorted by ordinal comparison.
    std::vector<std::wstring> GetSubKeyNames(const std::wstring& key) const;
    // An empty name means the key's default value.
    std::optional<Value> GetValue(const std::wstring& key, const std::wstring& name) const;
    // The string value; nothing when missing or not a string.
    std::optional<std::wstring> GetString(const std::wstring& key, const std::wstring& name) const;
    std::optional<uint32_t> GetDword(const std::wstring& key, const std::wstring& name) const;

    void CreateKey(const std::wstring& key);
    void SetString(const std::wstring& key, const std::wstring& name, const std::wstring& value);
    void SetDword(const std::wstring& key, const std::wstring& name, uint32_t value);
    void DeleteValue(const std::wstring& key, const std::wstring& name);
    // Deletes the key and every key below it.
    void DeleteKey(const std::wstring& key);
    void Clear();
    // Calls visit with every value: the key's path as written, the value's
    // name (empty for the default value) and the value. visit must not use
    // this registry.
    void ForEachValue(
        const std::function<void(const std::wstring& key, const std::wstring& name, const Value& value)>& visit) const;

private:
    struct Key {
        std::wstring m_path;                                             // as written
        std::map<std::wstring, std::pair<std::wstring, Value>> m_values; // folded name -> name, value
    };

    static std::wstring Fold(std::wstring_view text);
    static std::wstring Normalise(std::wstring_view key);
    Key& TouchKey(const std::wstring& key);

    mutable std::mutex m_mutex;
    std::map<std::wstring, Key> m_keys; // folded, normalised path -> key
};

} // namespace talvorn
