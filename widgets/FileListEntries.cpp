/*
 * Lists one folder for a file dialog, orders the entries, makes the texts of their sizes and
 * times, and builds the path for a typed name. ReadFileListEntries fills a vector that
 * SortFileListEntries reorders in place; entries hold raw numbers, so dates and sizes sort by
 * value and not by their text. SplitPatternList serves both ends: the whole list filters the
 * files, and its first pattern gives MakeSavePath the extension. MakeSavePath does not check the
 * name, so CheckTypedFileName belongs before it.
 */
#include "widgets/FileListEntries.h"

#include "widgets/OwnFileTypes.h"
#include "core/util/FileSystem.h"
#include "core/util/TextUtilities.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cwctype>

namespace talvorn {

namespace {

int CompareNoCase(std::wstring_view a, std::wstring_view b)
{
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        const wint_t x = std::towlower(a[i]);
        const wint_t y = std::towlower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // With an equal common part the shorter text comes first: "game" precedes "game2".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <typename T>
int Compare(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Ascending order of two entries: negative, 0 or positive.
int CompareEntries(const CFileListEntry& a, const CFileListEntry& b, int column)
{
    // The folder test is part of the order itself, so a descending sort puts the folders last. In
    // the type column folders sort by their type name among the files.
    if (column != kTypeColumn && a.isFolder != b.isFolder) return a.isFolder ? -1 : 1;
    switch (column) {
    case kDateColumn: return Compare(a.writeTime, b.writeTime);
    case kSizeColumn: return Compare(a.size, b.size);
    case kTypeColumn: return CompareNoCase(a.typeName, b.typeName);
    default: return CompareNoCase(a.name, b.name);
    }
}

std::wstring Trimmed(std::wstring_view text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos) return {};
    const size_t last = text.find_last_not_of(L" \t");
    return std::wstring(text.substr(first, last - first + 1));
}

} // namespace

std::vector<std::wstring> SplitPatternList(std::wstring_view patternList)
{
    std::vector<std::wstring> patterns;
    size_t start = 0;
    while (start <= patternList.size()) {
        const size_t end = std::min(patternList.find_first_of(L",;:", start), patternList.size());
        std::wstring pattern = Trimmed(patternList.substr(start, end - start));
        if (!pattern.empty()) patterns.push_back(std::move(pattern));
        start = end + 1;
    }
    // The result holds at least one pattern, which MakeSavePath relies on when it takes front().
    // Blank pieces were dropped above: "*.pgn;; *.txt" gives "*.pgn" and "*.txt".
    if (patterns.empty()) patterns.emplace_back(L"*.*");
    return patterns;
}

bool ReadFileListEntries(const std::wstring& folder, const std::wstring& patternList,
                         std::vector<CFileListEntry>& entries)
{
    const std::vector<std::wstring> patterns = SplitPatternList(patternList);
    std::vector<FolderEntry> found;
    const bool read = ListFolder(
        folder.empty() ? std::wstring(L"/") : folder,
        [](const std::wstring& name) { return !name.empty() && name[0] != L'.'; }, found);
    // The old entries go even when the folder could not be read, so a caller that gets false no
    // longer has the previous list.
    entries.clear();
    // Two passes over one listing put the folders ahead of the files without a sort. The patterns
    // are tested only in the second pass, so they never hide a folder.
    for (const bool folders : {true, false})
        for (const FolderEntry& item : found) {
            if (item.status.isFolder != folders) continue;
            if (!folders && std::none_of(patterns.begin(), patterns.end(), [&](const std::wstring& pattern) {
                    return MatchesFilePattern(item.name, pattern);
                }))
                continue;
            CFileListEntry entry;
            entry.name = item.name;
            entry.isFolder = folders;
            entry.writeTime = item.status.writeTime;
            // With size 0 for each, folders tie in the size column and the stable sort keeps their
            // order.
            entry.size = folders ? 0 : item.status.size;
            entry.typeName = folders ? std::wstring(L"Folder") : GetFileTypeName(item.name);
            entries.push_back(std::move(entry));
        }
    return read;
}

void SortFileListEntries(std::vector<CFileListEntry>& entries, int column, bool ascending)
{
    std::stable_sort(entries.begin(), entries.end(), [&](const CFileListEntry& a, const CFileListEntry& b) {
        const int order = CompareEntries(a, b, column);
        // Descending tests order > 0 instead of negating the ascending test: the negation would be
        // true for equal entries and break the strict ordering that stable_sort requires.
        return ascending ? order < 0 : order > 0;
    });
}

int FindFileListEntry(const std::vector<CFileListEntry>& entries, std::wstring_view name)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (EqualsNoCase(entries[i].name, name)) return static_cast<int>(i);
    return -1;
}

std::wstring FormatSizeText(const CFileListEntry& entry, std::wstring_view decimalSeparator)
{
    if (entry.isFolder) return {};
    const uint64_t size = entry.size;
    constexpr uint64_t kKilo = 1024;
    uint64_t divisor = 1;
    const wchar_t* unit = L"b";
    if (size >= kKilo * kKilo * kKilo) {
        divisor = kKilo * kKilo * kKilo;
        unit = L"g";
    } else if (size >= kKilo * kKilo) {
        divisor = kKilo * kKilo;
        unit = L"m";
    } else if (size >= kKilo) {
        divisor = kKilo;
        unit = L"k";
    }
    const uint64_t whole = size / divisor;
    const uint64_t remainder = size % divisor;
    std::wstring text = std::to_wstring(whole);
    const int decimals = 3 - static_cast<int>(text.size());
    // 1100 bytes are 1 k and a remainder of 76: two decimals, 76 * 100 / 1024 = 7, padded to "07",
    // give "1,07k". A whole part of three or four digits leaves no room for decimals, and an exact
    // multiple has none: 2048 is "2k".
    if (remainder != 0 && decimals > 0) {
        text += decimalSeparator.empty() ? std::wstring(L",") : std::wstring(decimalSeparator);
        uint64_t scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        // remainder < divisor <= 2^30, so the product stays far inside 64 bits.
        std::wstring digits = std::to_wstring(remainder * scale / divisor);
        text += std::wstring(decimals - digits.size(), L'0') + digits;
    }
    return text + unit;
}

std::wstring FormatDateText(int64_t time, std::wstring_view picture, std::wstring_view timeSeparator)
{
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return {};
    std::wstring text;
    // Each pass takes one run of equal characters, and those other than d, M and y are copied. For
    // 5 March 2024 "dd.MM.yyyy" gives "05.03.2024" and "M/d/yy" gives "3/5/24".
    for (size_t i = 0; i < picture.size();) {
        const wchar_t letter = picture[i];
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == letter)
            ++run;
        wchar_t field[16];
        if (letter == L'd' || letter == L'M') {
            const int value = letter == L'd' ? local.tm_mday : local.tm_mon + 1;
            std::swprintf(field, 16, run >= 2 ? L"%02d" : L"%d", value);
            text += field;
        } else if (letter == L'y') {
            const int year = local.tm_year + 1900;
            std::swprintf(field, 16, run >= 4 ? L"%04d" : L"%02d", run >= 4 ? year : year % 100);
            text += field;
        } else {
            text.append(run, letter);
        }
        i += run;
    }
    const wchar_t separator = timeSeparator.empty() ? L':' : timeSeparator[0];
    wchar_t clock[32];
    std::swprintf(clock, 32, L" %02d%lc%02d", local.tm_hour, static_cast<wint_t>(separator), local.tm_min);
    return text + clock;
}

int CheckTypedFileName(std::wstring_view name)
{
    if (name.empty()) return kEmptyFileNameMessage;
    if (name.find_first_of(L"\\/:*?\"<>|") != std::wstring_view::npos) return kIllegalFileNameMessage;
    return 0;
}

std::wstring MakeSavePath(std::wstring_view folder, std::wstring_view typedName, std::wstring_view patternList)
{
    std::wstring name(typedName);
    // Only the first pattern's extension, and only a plain one: "*.pgn" gives
    // "pgn"; "*.*" or "*" leave the typed name alone.
    const std::wstring pattern = SplitPatternList(patternList).front();
    const size_t dot = pattern.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : pattern.substr(dot + 1);
    if (!extension.empty() && extension.find_first_of(L"*?") == std::wstring::npos) {
        const size_t nameDot = name.rfind(L'.');
        // Only the last extension is replaced: "a.b.txt" becomes "a.b.pgn". A dot in first place
        // starts no extension, so ".x" becomes ".x.pgn" and not ".pgn".
        if (nameDot != std::wstring::npos && nameDot > 0) name.resize(nameDot);
        name += L'.' + extension;
    }
    return std::wstring(folder) + L"/" + name;
}

} // namespace talvorn
