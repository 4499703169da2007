/*
 * Records the state before an installation so that it can be undone, even after the process was
 * interrupted. TakeSnapshot and RecordTarget keep existing files as hard links in the staging
 * folder and note what is new; Save then has to write the journal before the first change. Commit
 * deletes the journal, which makes the installation final, while RollBack compares file identities
 * to find what was replaced and renames the kept links back. A hard link shares its data with the
 * original, so files must be replaced by renaming: writing into one in place would alter its
 * backup too.
 */
#include "setup/InstallJournal.h"

#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace talvorn {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "TalvornInstallJournal 1";
// Written last by Save; Load takes a journal without it as cut off.
constexpr std::string_view kEnd = "end";
constexpr const char* kJournalName = "journal";
constexpr const char* kBackupName = "backup";

// Inode numbers are unique only within a device, hence the pair. While a backup link exists its
// inode stays in use, so a replacement file cannot get the same identity.
struct FileIdentity {
    dev_t m_device = 0;
    ino_t m_inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> IdentityOf(const fs::path& path)
{
    struct stat status { };
    // lstat looks at a symbolic link itself, not at its target. Any failure, not only a missing
    // file, gives nothing.
    if (lstat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

bool IsStagingEntry(const fs::directory_entry& entry)
{
    std::error_code ignored;
    // is_directory follows links, so a link to a folder has to be ruled out separately.
    return entry.path().filename().string().starts_with(kStagingPrefix) && entry.is_directory(ignored) &&
        !entry.is_symlink(ignored);
}

// Paths are written with backslash, tab and line break escaped.
std::string Escape(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

// Reverses Escape. A backslash at the very end or before an unexpected character gives nothing,
// which Load reports as damage.
std::optional<std::string> Unescape(std::string_view text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        if (text[i] == '\\')
            plain += '\\';
        else if (text[i] == 't')
            plain += '\t';
        else if (text[i] == 'n')
            plain += '\n';
        else
            return std::nullopt;
    }
    return plain;
}

// The result has at least one field, even for an empty line, so Load may call back() on it. The
// fields are views into the line and end with it.
std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

template <class Number>
bool ParseNumber(std::string_view text, Number& value)
{
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field must be the number: "12x" stops at the x and fails, as does a value too
    // large for the type.
    return failure == std::errc() && end == text.data() + text.size();
}

// A journal path: absolute, or relative without "..", "." or empty parts.
std::optional<fs::path> ParsePath(std::string_view field)
{
    const auto text = Unescape(field);
    if (!text || text->empty()) return std::nullopt;
    const fs::path path = *text;
    // Relative paths are later joined to the install folder, and a ".." would lead out of it. A
    // trailing slash, as in "a/", yields an empty last part and is refused as well.
    if (path.is_relative())
        for (const fs::path& part : path)
            if (part.empty() || part == "." || part == "..") return std::nullopt;
    return path;
}

// Whether a real location lies in the install folder's own tree.
bool IsInside(const fs::path& path, const fs::path& folder)
{
    // A comparison of text only. For the folder /opt/app, /opt/app/x gives "x" and is inside,
    // /opt/apple gives "../apple" and is not, and the folder itself gives "." and is not either.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

} // namespace

// RecordTarget compares resolved paths with m_folder as text, so folder must itself be a resolved
// path for targets inside it to be recognised.
CInstallJournal::CInstallJournal(fs::path folder, fs::path staging)
    : m_folder(std::move(folder)), m_staging(std::move(staging))
{ }

fs::path CInstallJournal::JournalPath() const { return m_staging / kJournalName; }

// Numbers as names let files with equal names from different folders share one backup folder.
fs::path CInstallJournal::BackupPath(size_t index) const { return m_staging / kBackupName / std::to_string(index); }

// Files of the install folder have relative keys, files outside it absolute ones.
fs::path CInstallJournal::Resolve(const fs::path& path) const { return path.is_absolute() ? path : m_folder / path; }

// Calls visit for each entry below the install folder and stops with false as soon as visit
// returns false. An error while reading also ends the walk but still returns true, so a caller
// that cares has to test failure as well. A link to a folder is passed as a file and not entered.
template <class Visit>
bool CInstallJournal::Walk(std::error_code& failure, Visit visit) const
{
    for (fs::recursive_directory_iterator it(m_folder, failure), end; !failure && it != end; it.increment(failure)) {
        // Staging folders hold the backups and the journal; visiting them would make a snapshot
        // keep them and a rollback delete them.
        if (it.depth() == 0 && IsStagingEntry(*it)) {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code ignored;
        const bool isFolder = it->is_directory(ignored) && !it->is_symlink(ignored);
        if (!visit(it->path(), it->path().lexically_relative(m_folder), isFolder)) return false;
    }
    return true;
}

// A path that does not exist needs no copy and counts as success. The link cannot cross file
// systems, so an existing target on another one than the staging folder is refused with an error.
bool CInstallJournal::Keep(const fs::path& path, const fs::path& key, std::string& error)
{
    const auto identity = IdentityOf(path);
    if (!identity) return true;
    // The next free number, provided that key is new: storing a known key again would not raise
    // the size, and the following file would get the same number. RecordTarget checks for this
    // first.
    const size_t index = m_files.size();
    std::error_code made;
    fs::create_directories(BackupPath(index).parent_path(), made);
    if (made || link(path.c_str(), BackupPath(index).c_str()) != 0) {
        error = "cannot keep a copy of " + path.string();
        return false;
    }
    // Entered only once the link exists, so every entry has a backup to restore from.
    m_files[key] = CKeptFile{identity->m_device, identity->m_inode, index};
    return true;
}

bool CInstallJournal::TakeSnapshot(std::string& error)
{
    std::error_code failure;
    const bool kept = Walk(failure, [&](const fs::path& path, const fs::path& relative, bool isFolder) {
        if (isFolder) {
            m_folders.insert(relative);
            return true;
        }
        return Keep(path, relative, error);
    });
    // When kept is false, Keep has already set the error.
    if (kept && failure) error = "cannot read " + m_folder.string() + ": " + failure.message();
    return kept && !failure;
}

bool CInstallJournal::RecordTarget(const fs::path& path, std::string& error)
{
    // Writing renames onto the last component, so only the folders above
    // it are resolved.
    std::error_code failure;
    const fs::path real = fs::weakly_canonical(path.parent_path(), failure) / path.filename();
    if (failure) {
        error = "cannot resolve " + path.string() + ": " + failure.message();
        return false;
    }
    if (IsInside(real, m_folder)) return true; // the snapshot holds it
    RecordFoldersToCreate(real.parent_path());
    // A target named twice keeps its first record; by the second call the file there might already
    // be the new one.
    if (m_files.count(real) != 0 || m_added.count(real) != 0) return true;
    if (!IdentityOf(real)) {
        // Nothing stood here before, so a rollback deletes whatever appears.
        m_added.insert(real);
        return true;
    }
    return Keep(real, real, error);
}

void CInstallJournal::RecordFoldersToCreate(const fs::path& folder)
{
    // Climbs until a folder exists. With only /opt present, /opt/a/b records /opt/a/b and /opt/a.
    // The last condition ends the climb at the root.
    for (fs::path missing = folder; !missing.empty() && !IdentityOf(missing) && missing != missing.parent_path();
         missing = missing.parent_path()) {
        // New folders inside the install folder are found by the walk in RollBack instead.
        if (!IsInside(missing, m_folder)) m_newFolders.insert(missing);
    }
}

// Writes one line for each record, with tabs between the fields and the path last. Load accepts
// exactly these forms, so the two have to change together.
bool CInstallJournal::Save(std::string& error)
{
    std::string text(kHeader);
    text += '\n';
    if (m_folderCreated) text += "created\n";
    for (const fs::path& folder : m_folders)
        text += "folder\t" + Escape(folder.string()) + "\n";
    for (const auto& [path, kept] : m_files)
        text += "file\t" + std::to_string(kept.m_device) + "\t" + std::to_string(kept.m_inode) + "\t" +
            std::to_string(kept.m_backup) + "\t" + Escape(path.string()) + "\n";
    for (const fs::path& path : m_added)
        text += "added\t" + Escape(path.string()) + "\n";
    for (const fs::path& folder : m_newFolders)
        text += "newfolder\t" + Escape(folder.string()) + "\n";
    text += std::string(kEnd) + "\n";
    try {
        // Replaced in one step, so an interruption does not leave a half-written journal under
        // this name.
        ReplaceFileAtomically(Utf8ToWide(JournalPath().string()),
                              [&](CFile& file) { file.Write(text.data(), text.size()); });
        return true;
    } catch (const CException& exception) {
        error = "cannot write the installation journal: " + std::string(exception.what());
        return false;
    }
}

bool CInstallJournal::Commit(std::string& error)
{
    // From here on Load finds no journal, and a later start only clears the staging folder away. A
    // journal that is already gone counts as success.
    if (unlink(JournalPath().c_str()) != 0 && errno != ENOENT) {
        error = "cannot complete the installation journal " + JournalPath().string();
        return false;
    }
    return true;
}

// Works as far as it can: errors are not reported, and a failed step does not stop the next ones.
void CInstallJournal::RollBack()
{
    std::error_code failure;
    std::vector<fs::path> added;
    std::vector<fs::path> newFolders(m_newFolders.begin(), m_newFolders.end());
    // The walk only collects, so nothing is deleted under the running iterator.
    Walk(failure, [&](const fs::path& path, const fs::path& relative, bool isFolder) {
        if (isFolder) {
            if (m_folders.count(relative) == 0) newFolders.push_back(path);
            return true;
        }
        const auto found = m_files.find(relative);
        // A file is new when the snapshot lacks it or has another identity for it. If a kept file
        // had inode 50 and the installer renamed one with inode 73 over it, the latter is removed
        // here and the backup put back below.
        if (found == m_files.end() || IdentityOf(path) != FileIdentity{found->second.m_device, found->second.m_inode})
            added.push_back(path);
        return true;
    });
    for (const fs::path& path : m_added)
        if (IdentityOf(path)) added.push_back(path);
    // New files go before the old ones return, since one may stand where a kept file's folder has
    // to be created again.
    for (const fs::path& path : added)
        fs::remove(path, failure);
    for (const auto& [key, kept] : m_files) {
        const fs::path path = Resolve(key);
        // Untouched files are skipped, and so are those already restored, so an interrupted
        // rollback can be repeated.
        if (IdentityOf(path) == FileIdentity{kept.m_device, kept.m_inode}) continue;
        fs::create_directories(path.parent_path(), failure);
        std::rename(BackupPath(kept.m_backup).c_str(), path.c_str());
    }
    // Deepest first, so a new folder's new sub-folders go before it.
    std::sort(newFolders.rbegin(), newFolders.rend());
    // Removes a folder only when it is empty, so one that still holds something stays.
    for (const fs::path& folder : newFolders)
        fs::remove(folder, failure);
    // Deleted last: until then an interrupted rollback can start again from the journal.
    unlink(JournalPath().c_str());
}

// An empty result has two meanings: with error left alone there is no journal, with error set the
// journal is damaged.
std::optional<CInstallJournal> CInstallJournal::Load(const fs::path& folder, const fs::path& staging,
                                                     std::string& error)
{
    CInstallJournal journal(folder, staging);
    std::ifstream file(journal.JournalPath(), std::ios::binary);
    if (!file) return std::nullopt;
    auto damaged = [&] {
        error = "the installation journal " + journal.JournalPath().string() + " is damaged";
        return std::nullopt;
    };
    std::string line;
    if (!std::getline(file, line) || line != kHeader) return damaged();
    bool ended = false;
    while (std::getline(file, line)) {
        // Nothing may follow the end line.
        if (ended) return damaged();
        if (line == kEnd) {
            ended = true;
            continue;
        }
        if (line == "created") {
            journal.m_folderCreated = true;
            continue;
        }
        const std::vector<std::string_view> fields = SplitTabs(line);
        const auto path = ParsePath(fields.back());
        if (!path || fields.size() < 2) return damaged();
        // The kind of path has to fit the record: folders of the snapshot are relative, while
        // added files and new folders lie outside and are absolute. Files may be either.
        if (fields[0] == "folder" && fields.size() == 2 && path->is_relative()) {
            journal.m_folders.insert(*path);
        } else if (fields[0] == "file" && fields.size() == 5) {
            CKeptFile kept;
            if (!ParseNumber(fields[1], kept.m_device) || !ParseNumber(fields[2], kept.m_inode) ||
                !ParseNumber(fields[3], kept.m_backup))
                return damaged();
            journal.m_files[*path] = kept;
        } else if (fields[0] == "added" && fields.size() == 2 && path->is_absolute()) {
            journal.m_added.insert(*path);
        } else if (fields[0] == "newfolder" && fields.size() == 2 && path->is_absolute()) {
            journal.m_newFolders.insert(*path);
        } else {
            return damaged();
        }
    }
    if (!ended) return damaged();
    return journal;
}

bool RollBackInterruptedInstallations(const fs::path& folder, bool& folderCreated, std::string& error)
{
    std::error_code failure;
    // Collected first, because the loop below deletes these folders.
    std::vector<fs::path> stagings;
    for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure))
        if (IsStagingEntry(*it)) stagings.push_back(it->path());
    if (failure) {
        error = "cannot read " + folder.string() + ": " + failure.message();
        return false;
    }
    for (const fs::path& staging : stagings) {
        std::string damage;
        auto journal = CInstallJournal::Load(folder, staging, damage);
        // Stops with the staging folder left in place, so the backups in it are not lost.
        if (!damage.empty()) {
            error = "cannot undo the interrupted installation: " + damage;
            return false;
        }
        if (journal) {
            journal->RollBack();
            // Set to true by any journal that says so, and not reset by the others.
            folderCreated = folderCreated || journal->FolderCreated();
        }
        // Without a journal the installation was committed or had not saved its journal yet, so
        // there is nothing to undo and the backups can go.
        fs::remove_all(staging, failure);
    }
    return true;
}

} // namespace talvorn
