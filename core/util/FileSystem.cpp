/*
 * Answers questions about paths, lists folders by wildcard and writes whole files on top of the
 * platform layer. Paths go through NativePath before they reach the system. A pattern list is
 * split into single patterns, each of which lists the folder, filters the names, sorts the matches
 * and appends them to the caller's records. Names are compared and sorted through the same case
 * folding.
 */
#include "core/util/FileSystem.h"

#include "core/util/PathHelpers.h"
#include "core/util/TextUtilities.h"
#include "platform/AtomicFile.h"
#include "platform/FileStatus.h"

#include <algorithm>

namespace talvorn {

namespace {

bool StatPath(std::wstring_view path, FileStatus& status) { return GetFileStatus(NativePath(path), status); }

wchar_t Fold(wchar_t ch) { return FoldCase(ch); }

FileFindRecord RecordOf(const FolderEntry& entry)
{
    FileFindRecord record;
    record.m_name = entry.name;
    if (entry.status.isFolder) record.m_attributes |= kFileAttributeDirectory;
    if (!entry.status.writable) record.m_attributes |= kFileAttributeReadOnly;
    record.m_creationTime = entry.status.changeTime;
    record.m_accessTime = entry.status.accessTime;
    record.m_writeTime = entry.status.writeTime;
    record.m_size = entry.status.size;
    return record;
}

} // namespace

bool FileExists(std::wstring_view path)
{
    FileStatus status;
    // An empty path counts as not found, unlike an empty folder in FindFilesInFolder, which means
    // the current one.
    return !path.empty() && StatPath(path, status);
}

int64_t GetFileWriteTime(std::wstring_view path)
{
    FileStatus status;
    if (path.empty() || !StatPath(path, status)) return 0;
    return status.writeTime;
}

bool MatchesFilePattern(std::wstring_view name, std::wstring_view pattern)
{
    // Without this, "*.*" would demand a dot and miss names that have none.
    if (pattern == L"*.*") pattern = L"*";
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
            // On a mismatch the last "*" takes one more character and matching resumes behind it.
            // For "abcbd" and "a*bd", the first "b" fails at "c", so the star grows to "bc" and
            // "bd" then fits. Earlier stars need no retry, since the last one can absorb whatever
            // they could.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so the rest of the pattern can match only if it consists of stars,
    // which may stand for nothing.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

void FindFilesInFolder(std::wstring_view pattern, std::wstring_view folder, std::vector<FileFindRecord>& records,
                       bool foldersOnly)
{
    const std::wstring wanted = foldersOnly ? std::wstring(L"*") : std::wstring(pattern);
    std::wstring base = NativePath(folder);
    if (base.empty()) base = L".";
    std::vector<FolderEntry> entries;
    if (!ListFolder(
            base, [&wanted](const std::wstring& name) { return MatchesFilePattern(name, wanted); }, entries))
        return;
    std::vector<FileFindRecord> found;
    for (const FolderEntry& entry : entries)
        if (entry.status.isFolder == foldersOnly) found.push_back(RecordOf(entry));
    // Only this call's matches are sorted, so records already in the vector keep their places.
    // Names differing only in case compare equal and have no fixed order between them.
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
    // An empty list means all files, but a list of separators alone finds nothing. A file that
    // matches two patterns is appended once for each.
    if (patterns.empty() && TrimWhitespace(patternList).empty()) patterns.push_back(L"*.*");
    for (const std::wstring& pattern : patterns) {
        const std::wstring trimmed = TrimWhitespace(pattern);
        if (!trimmed.empty()) FindFilesInFolder(trimmed, folder, records, false);
    }
}

void WriteBufferToFile(std::wstring_view path, const void* bytes, size_t count)
{
    ReplaceFileAtomically(NativePath(path), [bytes, count](CFile& file) {
        // With a count of 0 nothing is written and bytes isn't touched, so it may be null and the
        // file becomes empty.
        if (count != 0) file.Write(bytes, count);
    });
}

} // namespace talvorn
