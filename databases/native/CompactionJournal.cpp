#include "databases/native/CompactionJournal.h"

#include "core/util/PathHelpers.h"
#include "core/util/TextUtilities.h"
#include "databases/native/DamagedFileException.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr wchar_t kCompactingSuffix[] = L".compacting";
constexpr wchar_t kJournalSuffix[] = L".compact-journal";
// The journal's last line: a journal without it was not written whole.
constexpr char kJournalEnd[] = "end";

std::filesystem::path FsPath(const std::wstring& path) { return WideToUtf8(NativePath(path)); }

std::wstring JournalPath(const std::wstring& headerPath) { return headerPath + kJournalSuffix; }

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool IsFamilyExtension(std::wstring_view extension)
{
    for (const wchar_t* known : kFamilyExtensions) {
        if (EqualsNoCase(extension, std::wstring_view(known))) return true;
    }
    return false;
}

// A name the journal may list: a family file of the header's folder and stem.
bool IsFamilyFileName(const std::string& name, const std::string& stem)
{
    if (name.find('/') != std::string::npos || name.size() <= stem.size() + 1) return false;
    if (name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.') return false;
    return IsFamilyExtension(Utf8ToWide(name.substr(stem.size() + 1)));
}

// The file names the journal lists; false when there is no journal.
bool ReadJournal(const std::wstring& headerPath, std::vector<std::string>& names)
{
    const std::filesystem::path journal = FsPath(JournalPath(headerPath));
    std::ifstream in(journal, std::ios::binary);
    if (!in) return false;
    const std::string stem = FsPath(headerPath).stem().string();
    bool whole = false;
    for (std::string line; std::getline(in, line);) {
        if (line == kJournalEnd) {
            whole = true;
            break;
        }
        if (!IsFamilyFileName(line, stem) || names.size() >= std::size(kFamilyExtensions))
            throw CDamagedFileException(JournalPath(headerPath),
                                        L"the compaction journal names a file outside the family");
        names.push_back(line);
    }
    if (!whole) throw CDamagedFileException(JournalPath(headerPath), L"the compaction journal is cut short");
    return true;
}

// Renames every listed compacting file that is still there over its target,
// then removes the journal. Running it again after a kill does the rest.
void CompleteCompaction(const std::wstring& headerPath, const std::vector<std::string>& names)
{
    const std::filesystem::path folder = FolderOf(FsPath(headerPath));
    for (const std::string& name : names) {
        const std::filesystem::path target = folder / name;
        const std::filesystem::path compacted = folder / (name + WideToUtf8(kCompactingSuffix));
        std::error_code error;
        if (!std::filesystem::exists(compacted, error)) continue; // renamed before
        int failure = 0;
        if (!RenameFile(compacted.string(), target.string(), &failure))
            CFileException::ThrowErrno(failure, Utf8ToWide(target.string()));
    }
    SyncFolder(folder);
    const std::filesystem::path journal = FsPath(JournalPath(headerPath));
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) CFileException::ThrowErrno(errno, JournalPath(headerPath));
    SyncFolder(folder);
}

// Runs visit on each "*.compacting" file of the family; stops when it
// returns false.
template <class Visit>
void VisitCompactingFiles(const std::wstring& headerPath, Visit&& visit)
{
    const std::filesystem::path header = FsPath(headerPath);
    const std::string stem = header.stem().string();
    const std::string suffix = WideToUtf8(kCompactingSuffix);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FolderOf(header), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
        if (!IsFamilyFileName(name.substr(0, name.size() - suffix.size()), stem)) continue;
        if (!visit(entry.path())) return;
    }
}

void RemoveLeftovers(const std::wstring& headerPath)
{
    VisitCompactingFiles(headerPath, [](const std::filesystem::path& file) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return true;
    });
    RemoveStaleTemporaries(JournalPath(headerPath));
}

} // namespace

std::wstring CompactingPath(const std::wstring& target) { return target + kCompactingSuffix; }

void CommitCompaction(const std::wstring& headerPath, const std::vector<std::wstring>& targets)
{
    std::vector<std::string> names;
    std::string text;
    for (const std::wstring& target : targets) {
        names.push_back(FsPath(target).filename().string());
        text += names.back() + "\n";
    }
    text += std::string(kJournalEnd) + "\n";
    ReplaceFileAtomically(JournalPath(headerPath), [&text](CFile& file) { file.Write(text.data(), text.size()); });
    CompleteCompaction(headerPath, names);
}

void RecoverCompaction(const std::wstring& headerPath)
{
    std::vector<std::string> names;
    if (ReadJournal(headerPath, names)) {
        try {
            CompleteCompaction(headerPath, names);
        } catch (const CFileException& error) {
            throw CDamagedFileException(
                headerPath, L"an interrupted compaction cannot be completed (" + error.GetMessageText() + L")");
        }
    }
    RemoveLeftovers(headerPath);
}

bool HasCompactionJournal(const std::wstring& headerPath)
{
    std::error_code error;
    return std::filesystem::exists(FsPath(JournalPath(headerPath)), error);
}

bool HasCompactionLeftovers(const std::wstring& headerPath)
{
    if (HasCompactionJournal(headerPath)) return true;
    bool found = false;
    VisitCompactingFiles(headerPath, [&found](const std::filesystem::path&) {
        found = true;
        return false;
    });
    return found;
}

void DiscardCompaction(const std::vector<std::wstring>& targets)
{
    for (const std::wstring& target : targets) {
        std::error_code ignored;
        std::filesystem::remove(FsPath(CompactingPath(target)), ignored);
    }
}

std::wstring CUnfinishedCompactionException::GetMessageText() const
{
    return m_fileName + L": the compaction could not be completed (" + m_failure +
        L"); the next open of the database completes it";
}

} // namespace talvorn
