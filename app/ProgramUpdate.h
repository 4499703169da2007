#pragma once
// "Update Program...": asks the update service (UpdateService.h) whether a
// newer minor version of the installed major version exists, downloads its
// CAB and the CAB's detached signature behind a cancellable progress display,
// goes on only with a complete transfer whose signature the program's update
// key accepts, starts the update bootstrapper with the program's process id
// (hexadecimal), the CAB and the program's own path, and closes the main
// window, so the bootstrapper can install the CAB once the program has ended.
// The windows come through IUpdateHost, so all of it runs without a display.

#include "app/UpdateService.h"
#include "app/HttpsClient.h"
#include "core/util/ProgressJob.h"
#include "platform/Resource.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace talvorn {

// "Your program version is up to date."
inline constexpr unsigned kStringUpdateCurrent = 939;
// "A new version of the program (%d.%d) is available. ..."
inline constexpr unsigned kStringUpdateAvailable = 940;
// "The update server is not available."
inline constexpr unsigned kStringUpdateServerUnavailable = 941;
// "The update server is busy. Please try again later."
inline constexpr unsigned kStringUpdateServerBusy = 942;
// "The operation failed."
inline constexpr unsigned kStringOperationFailed = 944;

// The downloaded files in the download folder.
inline constexpr const wchar_t* kUpdateCabName = L"Update.cab";
inline constexpr const wchar_t* kUpdateSignatureSuffix = L".sig";
// The largest signature file taken (an Ed25519 signature is 64 bytes).
inline constexpr uint64_t kMaxUpdateSignatureSize = 4096;

enum class UpdateMessageIcon { Information, Exclamation };

class IUpdateHost {
public:
    virtual ~IUpdateHost() = default;
    // A text of the program's string table.
    virtual std::wstring LoadText(unsigned id) = 0;
    virtual void ShowMessage(const std::wstring& text, UpdateMessageIcon icon) = 0;
    virtual bool AskYesNo(const std::wstring& question) = 0;
    // Runs the work on a worker thread behind a progress display with a
    // Cancel button (cancelling makes the sink's SetPos answer false) and
    // returns when it has ended; an exception of the work comes back here.
    virtual void RunWithProgress(const CProgressJob::Work& work) = 0;
    // Ends the program normally (its settings and game are saved).
    virtual void CloseMainWindow() = 0;
};

// The bootstrapper's arguments after its own name: the process id in
// upper-case hexadecimal, the CAB and the program's executable.
std::vector<std::string> UpdateInstallerArguments(pid_t processId, const std::wstring& cabPath,
                                                  const std::wstring& programPath);

// "4.0" -> 4, 0; further parts are ignored. Nothing for text that does not
// start with two numbers.
std::optional<CProductVersion> ParseProductVersion(std::wstring_view text);
// The major and minor number of the "ProductVersion" of the chain's version
// resource 1; zeros without one.
CProductVersion ReadProductVersion(const CResourceChain& chain);

class CProgramUpdate {
public:
    // The paths default to the installed program's: downloads into the
    // writable data folder, the key Setup/UpdateKey.pem and the bootstrapper
    // Setup/Restivo of the program folder, this executable and process.
    CProgramUpdate(IUpdateHost& host, const CUpdateSettings& settings, const CProductVersion& version);

    // The command: true when the service answered (whatever the user then
    // chose), false when it could not be asked, was busy or failed, or the
    // user cancelled the question (then nothing is shown).
    bool UpdateProgram();
    // Downloads and checks the CAB of `cabUrl` and its signature (the CAB's
    // address + ".sig"); the CAB's local path, or empty when the download was
    // cancelled or failed (then 944 has been shown and nothing is left).
    std::wstring DownloadUpdate(const std::string& cabUrl);
    // Starts the bootstrapper and closes the main window; when the process
    // cannot be started, 944 is shown, the CAB removed and the program keeps
    // running.
    bool LaunchUpdateInstaller(const std::wstring& cabPath);

    // The bootstrapper's process after a successful start.
    std::optional<pid_t> LaunchedProcess() const { return m_launched; }

    std::wstring m_downloadFolder;
    std::wstring m_publicKeyPath;
    std::wstring m_bootstrapperPath;
    std::wstring m_programPath;
    pid_t m_processId;
    // Why the last download or start failed, for the log.
    std::string m_lastError;

private:
    void Fail(const std::string& why, HttpsFailure failure = HttpsFailure::Other, long httpCode = 0);
    void ShowFailure(HttpsFailure failure, long httpCode, const std::string& detail);
    void RemoveDownload(const std::wstring& cabPath);

    IUpdateHost& m_host;
    CUpdateSettings m_settings;
    CProductVersion m_version;
    std::optional<pid_t> m_launched;
};

} // namespace talvorn
