#include "databases/native/CompactionJournal.h"

#include "core/util/PathHelpers.h"
#include "core/util/TextUtilities.h"
#include "databases/native/DamagedFileException.h"
#include "databases/native/JournalTrust.h"
#include "databases/native/WriterMarks.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/WrittenFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr wchar_t kCompactingSuffix[] = L".compacting";
constexpr wchar_t kJournalSuffix[] = L".compact-journal";
// The journal's last line: a journal without it was not written whole.
constexpr char kJournalEnd[] = "end";
constexpr size_t kLongestJournal = 64 * 1024;

std::filesystem::path FsPath(const std::wstring& path) { return WideToUtf8(NativePath(path)); }

// A base is where a writer put the journal and the compacted files: a
// header path whose folder and stem name them (see WriterMarks.h).
std::wstring JournalPath(const std::wstring& base) { return base + kJournalSuffix; }

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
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
bool ReadJournal(const std::wstring& base, const std::wstring& headerPath, std::vector<std::string>& names)
{
    // A journal this user may not read is never taken as none: the
    // compacted files it lists would go.
    CFile file;
    if (!OpenJournalToRead(file, NativePath(JournalPath(base)), L"compaction")) return false;
    RequireWrittenByFamilyWriter(file.Descriptor(), NativePath(JournalPath(base)), headerPath);
    // One line per family file and the end mark: what is longer is no
    // journal of ours.
    std::string text(kLongestJournal, '\0');
    text.resize(file.Read(text.data(), text.size()));
    std::istringstream in(text);
    const std::string stem = FsPath(base).stem().string();
    bool whole = false;
    for (std::string line; std::getline(in, line);) {
        if (line == kJournalEnd) {
            whole = true;
            break;
        }
        if (!IsFamilyFileName(line, stem) || names.size() >= std::size(kFamilyExtensions))
            throw CDamagedFileException(JournalPath(base), L"the compaction journal names a file outside the family");
        names.push_back(line);
    }
    if (!whole) throw CDamagedFileException(JournalPath(base), L"the compaction journal is cut short");
    return true;
}

const FileIdentity* MadeFile(const CompactedFiles* made, const std::string& name)
{
    if (made == nullptr) return nullptr;
    const auto found = made->find(Utf8ToWide(name));
    return found == made->end() ? nullptr : &found->second;
}

// Renames every listed compacting file that is still there over its target,
// then removes the journal. Running it again after a kill does the rest.
// Each is first checked: the file made (made, from the compaction itself),
// or one a writer of the family made (a compaction completed later).
void CompleteCompaction(const std::wstring& base, const std::wstring& headerPath, const std::vector<std::string>& names,
                        const CompactedFiles* made)
{
    const std::filesystem::path folder = FolderOf(FsPath(base));
    for (const std::string& name : names) {
        const std::filesystem::path target = folder / name;
        const std::filesystem::path compacted = folder / (name + WideToUtf8(kCompactingSuffix));
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(compacted, error))) continue; // renamed before
        // What another user put in a compacted file's place never joins the
        // family.
        const std::wstring fresh = Utf8ToWide(compacted.string());
        const FileIdentity* written = MadeFile(made, name);
        if (written != nullptr)
            RequireStillWritten(fresh, Utf8ToWide(target.string()), *written);
        else
            RequireFamilyWritersFile(fresh, headerPath);
        int failure = 0;
        if (!RenameFile(compacted.string(), target.string(), &failure)) {
            // Another user's compacted file in a folder that keeps it for
            // its owner (sticky): named with the owner who can finish.
            struct stat info { };
            if ((failure == EPERM || failure == EACCES) && ::lstat(compacted.c_str(), &info) == 0 &&
                info.st_uid != ::geteuid())
                throw CUnreadableSideFileException(Utf8ToWide(compacted.string()), failure, info.st_uid, L"compaction",
                                                   true);
            CFileException::ThrowErrno(failure, Utf8ToWide(target.string()));
        }
    }
    // The renames are on the device before the journal that would redo them
    // goes, and its going before anything later is written.
    SyncFolderOf(JournalPath(base));
    if (int error = 0; !RemoveFile(FsPath(JournalPath(base)).string(), &error) && error != ENOENT)
        CFileException::ThrowErrno(error, JournalPath(base));
    SyncFolderOf(JournalPath(base));
}

// Runs visit on each "*.compacting" file of the family; stops when it
// returns false.
template <class Visit>
void VisitCompactingFiles(const std::wstring& base, Visit&& visit)
{
    const std::filesystem::path header = FsPath(base);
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

void RemoveLeftovers(const std::wstring& base)
{
    VisitCompactingFiles(base, [](const std::filesystem::path& file) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return true;
    });
    RemoveStaleTemporaries(JournalPath(base));
}

bool HasJournal(const std::wstring& base)
{
    std::error_code error;
    return std::filesystem::exists(FsPath(JournalPath(base)), error);
}

} // namespace

std::wstring CompactingPath(const std::wstring& target) { return target + kCompactingSuffix; }

void CommitCompaction(const std::wstring& headerPath, const std::vector<std::wstring>& targets,
                      const CompactedFiles* made)
{
    // The header is no link (a compaction refuses links), so its real
    // folder is its folder: the targets' names stand in it.
    const std::wstring base = WriterMarkBase(headerPath);
    std::vector<std::string> names;
    std::string text;
    for (const std::wstring& target : targets) {
        names.push_back(FsPath(target).filename().string());
        text += names.back() + "\n";
    }
    text += std::string(kJournalEnd) + "\n";
    // The compacted files' names are on the device before the journal that
    // renames them over the family: a folder that kept the journal and lost
    // a name would have the next open complete the compaction without it.
    SyncFolderOf(JournalPath(base));
    // Every compacted file is still the one made before the journal makes
    // them the family: one another user swapped stops the compaction while
    // the old family stands.
    const std::filesystem::path folder = FolderOf(FsPath(base));
    for (const std::string& name : names) {
        const std::filesystem::path compacted = folder / (name + WideToUtf8(kCompactingSuffix));
        const std::wstring target = Utf8ToWide((folder / name).string());
        if (const FileIdentity* written = MadeFile(made, name))
            RequireStillWritten(Utf8ToWide(compacted.string()), target, *written);
    }
    ReplaceSideFile(JournalPath(base), headerPath, [&text](CFile& file) { file.Write(text.data(), text.size()); });
    CompleteCompaction(base, headerPath, names, made);
}

void RecoverCompaction(const std::wstring& headerPath)
{
    for (const std::wstring& base : LinkedMarkBases(headerPath)) {
        std::vector<std::string> names;
        if (ReadJournal(base, headerPath, names)) {
            try {
                CompleteCompaction(base, headerPath, names, nullptr);
            } catch (const CUnreadableSideFileException&) {
                throw;
            } catch (const CSideFileRefusedException&) {
                throw;
            } catch (const CRefusedJournalException&) {
                throw;
            } catch (const CFileException& error) {
                throw CDamagedFileException(
                    headerPath, L"an interrupted compaction cannot be completed (" + error.GetMessageText() + L")");
            }
        }
        RemoveLeftovers(base);
    }
}

bool HasCompactionJournal(const std::wstring& headerPath)
{
    const std::vector<std::wstring> bases = LinkedMarkBases(headerPath);
    return std::any_of(bases.begin(), bases.end(), HasJournal);
}

bool HasCompactionLeftovers(const std::wstring& headerPath)
{
    for (const std::wstring& base : LinkedMarkBases(headerPath)) {
        bool found = HasJournal(base);
        if (!found) {
            VisitCompactingFiles(base, [&found](const std::filesystem::path&) {
                found = true;
                return false;
            });
        }
        if (found) return true;
    }
    return false;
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
