#pragma once
// How to undo one installation, kept in its staging folder so that an
// installation killed half-way is rolled back by the next run.
//
// Before anything changes, the journal hard-links every file below the
// install folder into the staging folder's backup/ and notes every folder;
// each path the installation will write is noted by its real location, so a
// file reached through a linked folder outside the install folder is kept
// and put back too. Saving the journal (one rename) arms the roll-back;
// committing (one unlink) disarms it. Rolling back removes what was added,
// puts back what was replaced or removed and is safe to repeat after a kill.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace talvorn {

// Staging folders are the install folder's entries with this prefix.
inline constexpr const char* kStagingPrefix = ".cabinstall-";

class CInstallJournal {
public:
    // folder: the install folder by its real location; staging: a folder in it.
    CInstallJournal(std::filesystem::path folder, std::filesystem::path staging);

    // Keeps every file below the install folder (staging folders left out).
    bool TakeSnapshot(std::string& error);
    // Notes a file the installation will write (or replace) at path. Outside
    // the install folder's own tree, the file there is kept (or noted as new)
    // and the folders that writing it creates are noted.
    bool RecordTarget(const std::filesystem::path& path, std::string& error);
    // Notes the folders that creating `folder` will make.
    void RecordFoldersToCreate(const std::filesystem::path& folder);
    // The install folder itself was made by this installation.
    void MarkFolderCreated() { m_folderCreated = true; }
    bool FolderCreated() const { return m_folderCreated; }

    // Writes the journal; from here on a kill is rolled back by the next run.
    bool Save(std::string& error);
    // The installation is complete: nothing will be undone.
    bool Commit(std::string& error);
    // Undoes the installation; the journal is removed once everything is back.
    void RollBack();

    // The journal saved in a staging folder; nothing when there is none (the
    // install folder was not changed yet), error set when it cannot be read.
    static std::optional<CInstallJournal> Load(const std::filesystem::path& folder,
                                               const std::filesystem::path& staging, std::string& error);

private:
    struct CKeptFile {
        dev_t m_device = 0;
        ino_t m_inode = 0;
        size_t m_backup = 0; // the file's link in backup/
    };

    std::filesystem::path JournalPath() const;
    std::filesystem::path BackupPath(size_t index) const;
    // Inside paths are kept relative to the install folder, others absolute.
    std::filesystem::path Resolve(const std::filesystem::path& path) const;
    bool Keep(const std::filesystem::path& path, const std::filesystem::path& key, std::string& error);
    // Visits every entry below the install folder but staging folders;
    // folders (not links to them) are marked.
    template <class Visit>
    bool Walk(std::error_code& failure, Visit visit) const;

    std::filesystem::path m_folder;
    std::filesystem::path m_staging;
    std::map<std::filesystem::path, CKeptFile> m_files;
    std::set<std::filesystem::path> m_folders;
    std::set<std::filesystem::path> m_added;      // new files outside the tree
    std::set<std::filesystem::path> m_newFolders; // folders made outside the tree
    bool m_folderCreated = false;
};

// Rolls back the installations into folder that were killed half-way and
// removes every staging folder they left. folderCreated is set when the
// install folder itself was made by such an installation. False (with
// error) when a journal cannot be read; its staging folder is kept then.
bool RollBackInterruptedInstallations(const std::filesystem::path& folder, bool& folderCreated, std::string& error);

} // namespace talvorn
