#include "setup/CabInstaller.h"

#include "platform/DynamicLibrary.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/Utf8.h"
#include "setup/CabArchive.h"
#include "setup/CabManifest.h"
#include "setup/SetupHookTypes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace talvorn {
namespace {

namespace fs = std::filesystem;

struct FileIdentity {
    dev_t m_device = 0;
    ino_t m_inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> IdentityOf(const fs::path& path)
{
    struct stat status { };
    if (lstat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

// What the install folder held before: every file hard-linked into a backup
// folder, so that whatever replaces, renames or deletes it can be undone.
class CFolderSnapshot {
public:
    CFolderSnapshot(fs::path folder, fs::path staging) : m_folder(std::move(folder)), m_staging(std::move(staging)) { }

    bool Take(std::string& error)
    {
        std::error_code failure;
        m_backup = m_staging / "backup";
        fs::create_directories(m_backup, failure);
        const bool copied = Walk(failure, [&](const fs::path& path, const fs::path& relative, bool isFolder) {
            if (isFolder) {
                m_folders.insert(relative);
                return true;
            }
            const auto identity = IdentityOf(path);
            if (!identity) return true;
            std::error_code made;
            fs::create_directories((m_backup / relative).parent_path(), made);
            if (made || link(path.c_str(), (m_backup / relative).c_str()) != 0) {
                error = "cannot keep a copy of " + path.string();
                return false;
            }
            m_files[relative] = *identity;
            return true;
        });
        if (copied && failure) error = "cannot read " + m_folder.string() + ": " + failure.message();
        return copied && !failure;
    }

    // Removes what was added and puts back what was replaced or removed.
    void Restore() const
    {
        std::error_code failure;
        std::vector<fs::path> added;
        std::vector<fs::path> newFolders;
        Walk(failure, [&](const fs::path& path, const fs::path& relative, bool isFolder) {
            if (isFolder) {
                if (m_folders.count(relative) == 0) newFolders.push_back(path);
                return true;
            }
            const auto found = m_files.find(relative);
            if (found == m_files.end() || IdentityOf(path) != found->second) added.push_back(path);
            return true;
        });
        for (const fs::path& path : added)
            fs::remove(path, failure);
        for (const auto& [relative, identity] : m_files) {
            const fs::path path = m_folder / relative;
            if (IdentityOf(path) == identity) continue;
            fs::create_directories(path.parent_path(), failure);
            std::rename((m_backup / relative).c_str(), path.c_str());
        }
        // Deepest first, so a new folder's new sub-folders go before it.
        std::sort(newFolders.rbegin(), newFolders.rend());
        for (const fs::path& folder : newFolders)
            fs::remove(folder, failure);
    }

private:
    // Visits every entry below the install folder but the staging folder;
    // folders (not links to them) are marked. Stops when visit returns false.
    template <class Visit>
    bool Walk(std::error_code& failure, Visit visit) const
    {
        for (fs::recursive_directory_iterator it(m_folder, failure), end; !failure && it != end;
             it.increment(failure)) {
            if (it->path() == m_staging) {
                it.disable_recursion_pending();
                continue;
            }
            std::error_code ignored;
            const bool isFolder = it->is_directory(ignored) && !it->is_symlink(ignored);
            if (!visit(it->path(), it->path().lexically_relative(m_folder), isFolder)) return false;
        }
        return true;
    }

    fs::path m_folder;
    fs::path m_staging;
    fs::path m_backup;
    std::map<fs::path, FileIdentity> m_files;
    std::set<fs::path> m_folders;
};

std::optional<std::string> ReadWholeFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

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

// One installation: its staging folder, snapshot and loaded setup library.
class CInstallation {
public:
    explicit CInstallation(const CInstallRequest& request) : m_request(request) { }
    ~CInstallation()
    {
        m_setup.Close();
        std::error_code failure;
        if (!m_staging.empty()) fs::remove_all(m_staging, failure);
        if (m_createdFolder && m_failed) fs::remove(m_folder, failure);
    }

    bool Run(std::string& error)
    {
        m_failed = !Steps(error);
        if (m_failed && m_snapshot) m_snapshot->Restore();
        return !m_failed;
    }

private:
    bool Steps(std::string& error)
    {
        std::error_code failure;
        m_folder = fs::absolute(m_request.m_installFolder, failure).lexically_normal();
        if (m_folder.has_filename() == false) m_folder = m_folder.parent_path();
        if (!fs::exists(m_folder, failure)) {
            if (!fs::create_directories(m_folder, failure)) {
                error = "cannot create " + m_folder.string();
                return false;
            }
            m_createdFolder = true;
        }
        const bool previouslyInstalled = fs::exists(m_folder / "talvorn", failure);
        std::string pattern = (m_folder / ".cabinstall-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a staging folder in " + m_folder.string();
            return false;
        }
        m_staging = pattern;
        const fs::path extracted = m_staging / "cab";
        fs::create_directories(extracted, failure);
        const auto names = ExtractCabinet(m_request.m_cabPath, extracted.string(), error);
        if (!names) return false;
        const auto manifestText = ReadWholeFile(extracted / kManifestEntryName);
        if (!manifestText) {
            error = "the CAB holds no manifest";
            return false;
        }
        const auto manifest = CCabManifest::Parse(*manifestText, error);
        if (!manifest) return false;
        for (const CManifestFile& file : manifest->m_files)
            if (!fs::is_regular_file(extracted / file.m_entryName, failure)) {
                error = "the CAB lacks " + file.m_entryName;
                return false;
            }

        m_snapshot = std::make_unique<CFolderSnapshot>(m_folder, m_staging);
        if (!m_snapshot->Take(error)) return false;

        InstallExitFunction installExit = nullptr;
        if (!manifest->m_setupLibrary.empty()) {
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
            if (installInit == nullptr || installExit == nullptr) {
                error = "the setup library lacks its hooks";
                return false;
            }
            if (installInit(nullptr, previouslyInstalled ? 0 : 1, previouslyInstalled ? 1 : 0, m_folder.c_str()) != 0) {
                error = "the setup library refused the installation";
                return false;
            }
        }

        for (const CManifestFile& file : manifest->m_files) {
            const fs::path target = m_folder / file.m_destination;
            fs::create_directories(target.parent_path(), failure);
            // A copy, since the setup library may still be mapped from the
            // staging folder; then one rename puts it in place.
            const fs::path copy = m_staging / ("copy-" + file.m_entryName);
            if (!fs::copy_file(extracted / file.m_entryName, copy, fs::copy_options::overwrite_existing, failure) ||
                chmod(copy.c_str(), file.m_mode & 0777) != 0 || std::rename(copy.c_str(), target.c_str()) != 0) {
                error = "cannot install " + file.m_destination;
                return false;
            }
        }
        if (!WriteRegistryValues(manifest->m_registryText, m_folder.string(), error)) return false;
        if (installExit != nullptr && installExit(nullptr, m_folder.c_str(), 0, 0, 0, 0, 0) != 0) {
            error = "the setup library undid the installation";
            return false;
        }
        return true;
    }

    const CInstallRequest& m_request;
    fs::path m_folder;
    fs::path m_staging;
    bool m_createdFolder = false;
    bool m_failed = false;
    std::unique_ptr<CFolderSnapshot> m_snapshot;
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
    if (installed && request.m_deleteCab) std::remove(request.m_cabPath.c_str());
    return installed;
}

} // namespace talvorn
