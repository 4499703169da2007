#pragma once
// The one question the program asks the update service: given the installed
// major and minor version, is there a newer one? An HTTPS GET of the address
// "Update:Url" with "?major=M&minor=N" appended (or "&major=..." when the
// address has a query already), answered by the manifest of UpdateManifest.h.

#include "app/UpdateManifest.h"
#include "core/util/SettingsStore.h"

#include "app/HttpsClient.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace talvorn {

// The update server's address; empty: no update service.
inline constexpr const wchar_t* kUpdateUrlKey = L"Update:Url";
// PEM certificates of the authorities trusted for the update server; empty:
// the system's.
inline constexpr const wchar_t* kUpdateCaFileKey = L"Update:CAFile";
// The largest CAB downloaded, in MiB (at most 512, the signature check's bound).
inline constexpr const wchar_t* kUpdateMaxSizeKey = L"Update:MaxSizeMB";
inline constexpr int kDefaultUpdateMaxSizeMB = 512;

struct CUpdateSettings {
    std::string m_url;
    std::string m_caFile;
    uint64_t m_maxBytes = uint64_t{kDefaultUpdateMaxSizeMB} << 20;

    static CUpdateSettings Read(const CSettingsStore& settings);
};

struct CProductVersion {
    int m_major = 0;
    int m_minor = 0;
};

enum class UpdateAnswerKind { Available, Current, Busy, Failure };

struct CUpdateAnswer {
    UpdateAnswerKind m_kind = UpdateAnswerKind::Failure;
    // With Available: the newest minor version and its CAB's address.
    int m_minor = 0;
    std::string m_cabUrl;
    // Why the question failed, for the log, and its kind with the server's
    // status for the user's message.
    std::string m_error;
    HttpsFailure m_failure = HttpsFailure::Other;
    long m_httpCode = 0;
};

// The service's answer is awaited this long at most.
inline constexpr std::chrono::seconds kUpdateQueryTimeout{60};

std::string UpdateQueryUrl(const std::string& serviceUrl, const CProductVersion& version);
// keepGoing is asked now and then while the answer is awaited (on the asking
// thread); false ends the question at once as cancelled (a Failure whose
// m_failure is HttpsFailure::Cancelled).
CUpdateAnswer QueryUpdateService(const CUpdateSettings& settings, const CProductVersion& version,
                                 const std::function<bool()>& keepGoing = {});

} // namespace talvorn
