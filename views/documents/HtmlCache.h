#pragma once
// Rendered chess documents as files the view control can show: a text record
// is rendered once into a uniquely named "tmp{GUID}.krhtm" in the cache
// folder, remembered under "HtmlCache:CachedEntries" by database path and
// record number, and reused while it is newer than its database. Every
// request first trims the folder by age and total size.

#include "core/util/SettingsStore.h"
#include "databases/FormatFactory.h"
#include "databases/GameDatabase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvorn {

inline constexpr wchar_t kHtmlCacheEntriesKey[] = L"HtmlCache:CachedEntries";
inline constexpr uint64_t kHtmlCacheMaxBytes = 0x40000;
inline constexpr int kHtmlCacheMaxDays = 7;

struct CHtmlCacheEntry {
    std::wstring m_sourcePath;
    int32_t m_textIndex = 0;
    std::wstring m_cacheFile;
    uint32_t m_reserved = 0;
    friend bool operator==(const CHtmlCacheEntry&, const CHtmlCacheEntry&) = default;
};

// The stored list: u32 count, then per entry a sized block of the source
// path and the cache file (word-length UTF-8 strings), the text index and the
// reserved word. Reading stops at the first entry the bytes cut short or
// damage: the entries before it are kept.
std::vector<CHtmlCacheEntry> ReadHtmlCacheEntries(const SettingBlob& blob);
SettingBlob WriteHtmlCacheEntries(const std::vector<CHtmlCacheEntry>& entries);

// "tmp{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.krhtm" of a new GUID.
std::wstring MakeHtmlCacheFileName();

class CHtmlCache {
public:
    using Clock = std::function<int64_t()>; // seconds since 1970

    // folder: where the files go (created when missing); clock: the time of
    // the age limit (the system's when empty).
    CHtmlCache(CSettingsStore& settings, std::wstring folder, Clock clock = {});

    // Deletes the oldest files while the total is at least maxBytes or the
    // file is older than maxDays, up to the first file that is neither; then
    // drops the entries whose file or database is gone.
    void CleanHtmlCache(uint64_t maxBytes, int maxDays);
    // The rendered file of the record, rendered now when there is no file
    // newer than the database. Errors of reading and writing pass on.
    std::wstring GetHtmlCacheFile(CGameDatabase& database, int textIndex);
    // The same for the database at a path, opened read-only for the call.
    // A game record renders as its moves with a link that loads it.
    std::wstring GetHtmlCacheFileForPath(const std::wstring& databasePath, CDatabaseOpenContext& context,
                                         int textIndex);

    const std::wstring& GetFolder() const { return m_folder; }

private:
    std::vector<CHtmlCacheEntry> LoadEntries() const;
    void StoreEntries(const std::vector<CHtmlCacheEntry>& entries);
    std::wstring RenderToNewFile(CGameDatabase& database, int textIndex);

    CSettingsStore& m_settings;
    std::wstring m_folder;
    Clock m_clock;
};

// The program's cache folder: "Temp" in the writable data folder.
std::wstring GetHtmlCacheFolder();

} // namespace talvorn
