/*
 * Asks the update service for a newer version and reduces every outcome to one CUpdateAnswer.
 * QueryUpdateService checks the address, appends the version, fetches the text over HTTPS and has
 * ParseUpdateManifest read it. The answer starts as a Failure, and only an accepted manifest
 * changes its kind.
 */
#include "app/UpdateService.h"

#include "app/HttpsClient.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace talvorn {

CUpdateSettings CUpdateSettings::Read(const CSettingsStore& settings)
{
    CUpdateSettings result;
    result.m_url = WideToUtf8(settings.GetString(kUpdateUrlKey));
    result.m_caFile = WideToUtf8(settings.GetString(kUpdateCaFileKey));
    int megabytes = settings.GetInt(kUpdateMaxSizeKey, kDefaultUpdateMaxSizeMB);
    // Zero or a negative setting means the default, and larger ones are cut to it: 100 gives
    // 104857600 bytes, 9999 gives 536870912.
    if (megabytes <= 0) megabytes = kDefaultUpdateMaxSizeMB;
    result.m_maxBytes = uint64_t(std::min(megabytes, kDefaultUpdateMaxSizeMB)) << 20;
    return result;
}

std::string UpdateQueryUrl(const std::string& serviceUrl, const CProductVersion& version)
{
    const char separator = serviceUrl.find('?') == std::string::npos ? '?' : '&';
    return serviceUrl + separator + "major=" + std::to_string(version.m_major) +
        "&minor=" + std::to_string(version.m_minor);
}

CUpdateAnswer QueryUpdateService(const CUpdateSettings& settings, const CProductVersion& version,
                                 const std::function<bool()>& keepGoing)
{
    CUpdateAnswer answer;
    if (!IsHttpsUrl(settings.m_url)) {
        answer.m_error = "the update address is no https address";
        answer.m_failure = HttpsFailure::NotHttps;
        return answer;
    }
    CHttpsRequest request;
    request.m_url = UpdateQueryUrl(settings.m_url, version);
    request.m_caFile = settings.m_caFile;
    request.m_maxBytes = kMaxUpdateManifestSize;
    request.m_timeout = kUpdateQueryTimeout;
    // The callback refers to the caller's keepGoing, so the request must not outlive this call.
    // The two progress counts are ignored.
    if (keepGoing) request.m_progress = [&keepGoing](uint64_t, uint64_t) { return keepGoing(); };
    std::string text;
    const CHttpsResult result = HttpsGetText(request, text);
    if (!result.IsComplete()) {
        answer.m_error = result.m_error;
        answer.m_failure = result.m_failure;
        answer.m_httpCode = result.m_httpCode;
        return answer;
    }
    const auto manifest = ParseUpdateManifest(text);
    if (!manifest) {
        // The failure kind stays Other and the HTTP code 0, since the transfer itself succeeded.
        answer.m_error = "the update service's answer is malformed";
        return answer;
    }
    switch (manifest->m_status) {
    case UpdateStatus::Busy: answer.m_kind = UpdateAnswerKind::Busy; break;
    case UpdateStatus::Current: answer.m_kind = UpdateAnswerKind::Current; break;
    case UpdateStatus::Available:
        answer.m_kind = UpdateAnswerKind::Available;
        // The parser refuses "available" without a minor version, so the optional holds a value
        // here.
        answer.m_minor = *manifest->m_minor;
        answer.m_cabUrl = manifest->m_cabUrl;
        break;
    }
    return answer;
}

} // namespace talvorn
