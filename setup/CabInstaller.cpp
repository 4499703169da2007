/*
 * Carries an installation from the CAB to a committed journal, or back to where it began.
 * InstallCabinet scopes one installation object: Run goes through Steps and rolls the journal back
 * on failure, and the destructor unloads the setup library, removes the staging folder and
 * releases the lock. Steps depends on its order: lock, extraction, saved journal, first hook,
 * files, registry, last hook, commit. The members record how far it got, which is what roll-back
 * and clean-up go by.
 */
#include "setup/CabInstaller.h"

#include "platform/DynamicLibrary.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "setup/CabArchive.h"
#include "setup/CabManifest.h"
#include "setup/InstallJournal.h"
#include "setup/SetupHookTypes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace talvorn {
namespace {

namespace fs = std::filesystem;

// The manifest is read whole; ours are a few kilobytes.
constexpr uint64_t kMaxManifestSize = 1 << 20;

std::optional<std::string> ReadWholeFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Merges the manifest's values into the registry file of the install folder: the file is loaded,
// the manifest's values are set over it and the whole is saved, so values the manifest does not
// name are kept.
bool WriteRegistryValues(const std::string& registryText, const std::string& installFolder, std::string& error)
{
    CRegistry values;
    values.LoadFromText(registryText);
    const std::wstring folder = Utf8ToWide(installFolder);
    const std::wstring path = folder + L"/" + kRegistryFileName;
    try {
        CRegistry registry;
        registry.Load(path);
        values.ForEachValue([&](const std::wstring& key, const std::wstring& name, const CRegistry::Value& value) {
            // Variables are expanded in text values only; numbers are copied as they are.
            if (const auto* text = std::get_if<std::wstring>(&value))
                registry.SetString(key, name, ExpandInstallVariables(*text, folder));
            else
                registry.SetDword(key, name, std::get<uint32_t>(value));
        });
        registry.Save(path);
        return true;
    } catch (const CException& exception) {
        error = "cannot write the registry: " + std::string(exception.what());
        return false;
    }
}

// Folders made with mode 0700, as the XDG rules ask for the user's folders.
bool CreatePrivateFolders(const fs::path& folder)
{
    std::error_code failure;
    if (fs::is_directory(folder, failure)) return true;
    // Parents are made first, and the recursion ends at a folder that exists or at the root. With
    // only /home/user present, /home/user/.local/share/applications takes three calls to mkdir,
    // each with mode 0700.
    if (!folder.has_parent_path() || folder.parent_path() == folder || !CreatePrivateFolders(folder.parent_path()))
        return false;
    // EEXIST counts as success because another process may make the folder between the check above
    // and this call.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// What the free space of a folder's file system allows, in bytes.
std::optional<uint64_t> FreeSpace(const fs::path& folder)
{
    struct statvfs status { };
    if (statvfs(folder.c_str(), &status) != 0) return std::nullopt;
    // f_bavail counts the blocks open to ordinary users in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. The cast comes first so that the product is computed in 64 bits.
    return static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
}

// One installation: its lock on the install folder, staging folder, journal
// and loaded setup library.
class CInstallation {
public:
    explicit CInstallation(const CInstallRequest& request) : m_request(request) { }
    // The order matters: the library is unloaded before its file is deleted with the staging
    // folder, the staging folder goes before the install folder, which fs::remove deletes only
    // when empty, and the lock is released last so that no other installer starts during the
    // clean-up.
    ~CInstallation()
    {
        m_setup.Close();
        std::error_code failure;
        if (!m_staging.empty()) fs::remove_all(m_staging, failure);
        if (m_createdFolder && m_failed) fs::remove(m_folder, failure);
        if (m_lock >= 0) close(m_lock);
    }

    // Until the journal is saved, only the install folder itself and the staging folder can have
    // been made, and the destructor handles those. After that a failure needs the roll-back, which
    // runs here while the staging folder still exists.
    bool Run(std::string& error)
    {
        m_failed = !Steps(error);
        if (m_failed && m_journalSaved) m_journal->RollBack();
        return !m_failed;
    }

private:
    // The install folder, created when missing, by its real location and
    // locked against a second installer; what killed installations left in
    // it is undone.
    bool PrepareFolder(std::string& error)
    {
        std::error_code failure;
        fs::path folder = fs::absolute(m_request.m_installFolder, failure).lexically_normal();
        // A trailing slash leaves an empty last component: "/opt/app/" has no file name, and its
        // parent path is "/opt/app", the folder meant.
        if (!folder.has_filename()) folder = folder.parent_path();
        if (!fs::exists(folder, failure)) {
            // Also false when the folder has appeared since the check, so m_createdFolder is set
            // only when this call made it.
            if (!fs::create_directories(folder, failure)) {
                error = "cannot create " + folder.string();
                return false;
            }
            m_createdFolder = true;
        }
        // Resolving links gives every path to the same folder one name, which the staging folder
        // and the journal then build on.
        m_folder = fs::canonical(folder, failure);
        if (failure) {
            error = "cannot resolve " + folder.string() + ": " + failure.message();
            return false;
        }
        m_lock = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_lock < 0) {
            error = "cannot open " + m_folder.string();
            return false;
        }
        // LOCK_NB makes a second installer fail at once instead of waiting. The kernel drops the
        // lock when its holder dies, so a killed installation does not block later ones.
        if (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
            error = "another installation into " + m_folder.string() + " is under way";
            return false;
        }
        bool createdByInterrupted = false;
        // Needs the lock: only while it is held is a leftover staging folder sure to belong to a
        // dead installation and not to a running one.
        if (!RollBackInterruptedInstallations(m_folder, createdByInterrupted, error)) return false;
        // A folder that an interrupted run made counts as made by this one, so a failure now still
        // removes it.
        m_createdFolder = m_createdFolder || createdByInterrupted;
        return true;
    }

    // The manifest, then the entries it names, each no larger than the CAB
    // says and all of them only when the file system has room for them twice
    // (extracted and installed).
    std::optional<CCabManifest> Extract(const fs::path& extracted, std::string& error)
    {
        if (!m_cab.Open(m_request.m_cabPath, error)) return std::nullopt;
        const auto manifestEntry = m_cab.Entries().find(kManifestEntryName);
        if (manifestEntry == m_cab.Entries().end()) {
            error = "the CAB holds no manifest";
            return std::nullopt;
        }
        // The declared size is checked before extraction, as the manifest is afterwards read into
        // memory whole.
        if (manifestEntry->second > kMaxManifestSize) {
            error = "the CAB's manifest is larger than " + std::to_string(kMaxManifestSize) + " bytes";
            return std::nullopt;
        }
        if (!m_cab.Extract({kManifestEntryName}, extracted.string(), error)) return std::nullopt;
        const auto manifestText = ReadWholeFile(extracted / kManifestEntryName);
        if (!manifestText) {
            error = "cannot read the CAB's manifest";
            return std::nullopt;
        }
        auto manifest = CCabManifest::Parse(*manifestText, error);
        if (!manifest) return std::nullopt;

        std::set<std::string> names;
        uint64_t total = 0;
        for (const CManifestFile& file : manifest->m_files) {
            const auto entry = m_cab.Entries().find(file.m_entryName);
            if (entry == m_cab.Entries().end()) {
                error = "the CAB lacks " + file.m_entryName;
                return std::nullopt;
            }
            if (names.insert(file.m_entryName).second) total += entry->second;
        }
        const auto free = FreeSpace(m_staging);
        // Halving the free space avoids overflow in doubling the total: with 1000 bytes free, a
        // total of 500 passes and 501 does not. Unknown free space counts as too little.
        if (!free || *free / 2 < total) {
            error = "not enough free space in " + m_folder.string() + ": the installation needs " +
                std::to_string(2 * total) + " bytes, " + (free ? std::to_string(*free) : "none") + " are free";
            return std::nullopt;
        }
        if (!m_cab.Extract(names, extracted.string(), error)) return std::nullopt;
        return manifest;
    }

    // Keeps what the installation may change and arms the roll-back.
    bool Journal(const CCabManifest& manifest, const fs::path& applications, std::string& error)
    {
        // Everything is recorded before Save, and nothing is installed until Save succeeds.
        // m_journalSaved is what makes Run roll back.
        m_journal = std::make_unique<CInstallJournal>(m_folder, m_staging);
        if (m_createdFolder) m_journal->MarkFolderCreated();
        if (!m_journal->TakeSnapshot(error)) return false;
        for (const CManifestFile& file : manifest.m_files)
            if (!m_journal->RecordTarget(m_folder / file.m_destination, error)) return false;
        if (!applications.empty()) m_journal->RecordFoldersToCreate(applications);
        m_journalSaved = m_journal->Save(error);
        return m_journalSaved;
    }

    bool Steps(std::string& error)
    {
        if (!PrepareFolder(error)) return false;
        std::error_code failure;
        // Read after interrupted runs have been undone and before any file is put in place; later
        // the new files themselves would make it true.
        const bool previouslyInstalled = fs::exists(m_folder / "talvorn", failure);
        std::string pattern = (m_folder / (std::string(kStagingPrefix) + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a staging folder in " + m_folder.string();
            return false;
        }
        // Set only once mkdtemp has filled in the pattern, so the destructor never removes a
        // folder that was not made here. Being inside the install folder also lets files be
        // renamed into place.
        m_staging = pattern;
        const fs::path extracted = m_staging / "cab";
        fs::create_directories(extracted, failure);
        const auto manifest = Extract(extracted, error);
        if (!manifest) return false;
        // The shortcut goes into the user's applications folder, which a
        // new account may not have yet.
        const fs::path applications = manifest->m_registryText.find(kUserApplicationsVariable) != std::string::npos
            ? fs::path(UserApplicationsFolder())
            : fs::path();
        if (!Journal(*manifest, applications, error)) return false;

        InstallExitFunction installExit = nullptr;
        if (!manifest->m_setupLibrary.empty()) {
            // The manifest names the library by destination, but it is loaded from the staging
            // folder before anything is installed, so its entry name has to be looked up.
            const auto source = std::find_if(manifest->m_files.begin(), manifest->m_files.end(), [&](const auto& f) {
                return f.m_destination == manifest->m_setupLibrary;
            });
            if (source == manifest->m_files.end()) {
                error = "the setup library is not in the CAB";
                return false;
            }
            if (!m_setup.Open(Utf8ToWide((extracted / source->m_entryName).string()))) {
                error = "cannot load the setup library: " + WideToUtf8(m_setup.GetError());
                return false;
            }
            const auto installInit = m_setup.FindFunction<InstallInitFunction>("Install_Init");
            installExit = m_setup.FindFunction<InstallExitFunction>("Install_Exit");
            // Both hooks must be present before the first is called, so a library without
            // Install_Exit is turned down before Install_Init has run.
            if (installInit == nullptr || installExit == nullptr) {
                error = "the setup library lacks its hooks";
                return false;
            }
            // The two flags are opposites: a first installation passes 1 and 0, one over an
            // existing installation 0 and 1.
            if (installInit(nullptr, previouslyInstalled ? 0 : 1, previouslyInstalled ? 1 : 0, m_folder.c_str()) != 0) {
                error = "the setup library refused the installation";
                return false;
            }
        }

        for (const CManifestFile& file : manifest->m_files) {
            const fs::path target = m_folder / file.m_destination;
            // A failure is not checked here because the rename below fails when the folder is
            // missing.
            fs::create_directories(target.parent_path(), failure);
            // A copy, since the setup library may still be mapped from the
            // staging folder; then one rename puts it in place.
            const fs::path copy = m_staging / ("copy-" + file.m_entryName);
            // The mode is set on the copy, so the target never shows up with a wrong one. The
            // rename replaces the directory entry and leaves the old file intact for processes
            // that still run it.
            if (!fs::copy_file(extracted / file.m_entryName, copy, fs::copy_options::overwrite_existing, failure) ||
                chmod(copy.c_str(), InstalledFileMode(file.m_mode)) != 0 ||
                std::rename(copy.c_str(), target.c_str()) != 0) {
                error = "cannot install " + file.m_destination;
                return false;
            }
        }
        if (!WriteRegistryValues(manifest->m_registryText, m_folder.string(), error)) return false;
        if (!applications.empty() && !CreatePrivateFolders(applications)) {
            error = "cannot create " + applications.string();
            return false;
        }
        // Runs with files and registry values in place, but before the commit, so a nonzero result
        // still leads to the roll-back.
        if (installExit != nullptr && installExit(nullptr, m_folder.c_str(), 0, 0, 0, 0, 0) != 0) {
            error = "the setup library undid the installation";
            using LastErrorFunction = const char* (*)();
            // This function is optional; without it, or with an empty reason, the general message
            // stands.
            if (const auto lastError = m_setup.FindFunction<LastErrorFunction>("Install_GetLastError"))
                if (const char* reason = lastError(); reason != nullptr && *reason != '\0')
                    error += ": " + std::string(reason);
            return false;
        }
        return m_journal->Commit(error);
    }

    // Held by reference, so the request has to outlive the installation.
    const CInstallRequest& m_request;
    fs::path m_folder;
    fs::path m_staging;
    int m_lock = -1;
    bool m_createdFolder = false;
    bool m_failed = false;
    bool m_journalSaved = false;
    CCabReader m_cab;
    std::unique_ptr<CInstallJournal> m_journal;
    CDynamicLibrary m_setup;
};

} // namespace

bool InstallCabinet(const CInstallRequest& request, std::string& error)
{
    bool installed = false;
    {
        CInstallation installation(request);
        installed = installation.Run(error);
    }
    // Runs after the inner scope has cleaned up and released the lock. The result is ignored: a
    // CAB that cannot be deleted does not turn a finished installation into a failure.
    if (installed && request.m_deleteCab) std::remove(request.m_cabPath.c_str());
    return installed;
}

} // namespace talvorn
