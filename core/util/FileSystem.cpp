#include "core/util/FileSystem.h"

#include "core/util/PathHelpers.h"
#include "core/util/TextUtilities.h"
#include "platform/AtomicFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

bool StatPath(std::wstring_view path, struct stat& info)
{
    const std::string native = WideToUtf8(NativePath(path));
    return ::stat(native.c_str(), &info) == 0;
}

wchar_t Fold(wchar_t ch)
{
    return FoldCase(ch);
}

FileFindRecord RecordOf(const std::wstring& name, const struct stat& info, bool writable)
{
    FileFindRecord record;
    record.m_name = name;
    if (S_ISDIR(info.st_mode))
        record.m_attributes |= kFileAttributeDirectory;
    if (!writable)
        record.m_attributes |= kFileAttributeReadOnly;
    record.m_creationTime = info.st_ctime;
    record.m_accessTime = info.st_atime;
    record.m_writeTime = info.st_mtime;
    record.m_size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    return record;
}

} // namespace

bool FileExists(std::wstring_view path)
{
    struct stat info {};
    return !path.empty() && StatPath(path, info);
}

int64_t GetFileWriteTime(std::wstring_view path)
{
    struct stat info {};
    if (path.empty() || !StatPath(path, info))
        return 0;
    return info.st_mtime;
}

bool MatchesFilePattern(std::wstring_view name, std::wstring_view pattern)
{
    if (pattern == L"*.*")
        pattern = L"*";
    // Greedy match with one backtrack point for the last "*" seen.
    size_t n = 0;
    size_t p = 0;
    size_t starPattern = std::wstring_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || (pattern[p] != L'*' && Fold(pattern[p]) == Fold(name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::wstring_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

void FindFilesInFolder(std::wstring_view pattern, std::wstring_view folder, std::vector<FileFindRecord>& records,
    bool foldersOnly)
{
    const std::wstring wanted = foldersOnly ? std::wstring(L"*") : std::wstring(pattern);
    std::wstring base = NativePath(folder);
    if (base.empty())
        base = L".";
    const std::string nativeFolder = WideToUtf8(base);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(nativeFolder.c_str()), &::closedir);
    if (!dir)
        return;
    std::vector<FileFindRecord> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..")
            continue;
        const std::wstring name = Utf8ToWide(entryName);
        if (!MatchesFilePattern(name, wanted))
            continue;
        const std::string full = nativeFolder + "/" + entryName;
        struct stat info {};
        if (::stat(full.c_str(), &info) != 0)
            continue; // a dangling link or an entry removed meanwhile
        if (S_ISDIR(info.st_mode) != foldersOnly)
            continue;
        found.push_back(RecordOf(name, info, ::access(full.c_str(), W_OK) == 0));
    }
    std::sort(found.begin(), found.end(), [](const FileFindRecord& a, const FileFindRecord& b) {
        return std::lexicographical_compare(a.m_name.begin(), a.m_name.end(), b.m_name.begin(), b.m_name.end(),
            [](wchar_t x, wchar_t y) { return Fold(x) < Fold(y); });
    });
    records.insert(records.end(), found.begin(), found.end());
}

void FindFilesByPatternList(std::wstring_view patternList, std::wstring_view folder,
    std::vector<FileFindRecord>& records)
{
    std::vector<std::wstring> patterns;
    SplitIntoTokens(patternList, L",;:", patterns);
    if (patterns.empty() && TrimWhitespace(patternList).empty())
        patterns.push_back(L"*.*");
    for (const std::wstring& pattern : patterns) {
        const std::wstring trimmed = TrimWhitespace(pattern);
        if (!trimmed.empty())
            FindFilesInFolder(trimmed, folder, records, false);
    }
}

void WriteBufferToFile(std::wstring_view path, const void* bytes, size_t count)
{
    ReplaceFileAtomically(NativePath(path), [bytes, count](CFile& file) {
        if (count != 0)
            file.Write(bytes, count);
    });
}

} // namespace talvorn
