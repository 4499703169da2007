/*
 * Carries an update from the question to the service through to the start of its installer.
 * UpdateProgram asks the service and then the user, DownloadUpdate returns a path only once the
 * CAB's signature was accepted, and LaunchUpdateInstaller does not check again, so it must be
 * given a path from DownloadUpdate. The network work runs inside the host's RunWithProgress and
 * leaves its results in locals of the calling method, which reads them after that call has
 * returned.
 */
#include "app/ProgramUpdate.h"

#include "app/HttpsClient.h"
#include "platform/ConnectionManager.h"
#include "platform/ProgramFolder.h"
#include "platform/ResourceReaders.h"
#include "platform/Utf8.h"
#include "setup/ChildProcess.h"
#include "setup/DetachedSignature.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace talvorn {
namespace {

// Replaces the "%d" of the text in turn by the numbers.
std::wstring FormatNumbers(std::wstring text, std::initializer_list<int> numbers)
{
    // The search resumes behind the inserted digits: "%d.%d" with 4 and 2 becomes "4.%d", then
    // "4.2". Numbers without a placeholder left are dropped.
    size_t from = 0;
    for (int number : numbers) {
        const size_t at = text.find(L"%d", from);
        if (at == std::wstring::npos) break;
        const std::wstring digits = std::to_wstring(number);
        text.replace(at, 2, digits);
        from = at + digits.size();
    }
    return text;
}

} // namespace

std::vector<std::string> UpdateInstallerArguments(pid_t processId, const std::wstring& cabPath,
                                                  const std::wstring& programPath)
{
    char hex[32];
    // Process 48879 becomes "BEEF", with no prefix or padding.
    std::snprintf(hex, sizeof hex, "%lX", static_cast<unsigned long>(processId));
    return {hex, WideToUtf8(cabPath), WideToUtf8(programPath)};
}

std::optional<CProductVersion> ParseProductVersion(std::wstring_view text)
{
    CProductVersion version;
    int* parts[] = {&version.m_major, &version.m_minor};
    size_t at = 0;
    // "4.12.3" gives 4 and 12 and leaves ".3" unread; "4" and "4." give nothing, as the second
    // part needs a dot and at least one digit.
    for (size_t part = 0; part < 2; ++part) {
        if (part == 1) {
            if (at >= text.size() || text[at] != L'.') return std::nullopt;
            ++at;
        }
        const size_t start = at;
        int value = 0;
        // Nine digits at most keep the value within an int. A tenth digit in the first part then
        // fails the test for the dot, while one in the second part is ignored.
        while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && at - start < 9)
            value = value * 10 + (text[at++] - L'0');
        if (at == start) return std::nullopt;
        *parts[part] = value;
    }
    return version;
}

CProductVersion ReadProductVersion(const CResourceChain& chain)
{
    const std::wstring text = ReadVersionString(chain.Find(RT_VERSION, 1), L"ProductVersion");
    return ParseProductVersion(text).value_or(CProductVersion{});
}

// The host is kept by reference and must outlive this object; the settings and the version are
// copied.
CProgramUpdate::CProgramUpdate(IUpdateHost& host, const CUpdateSettings& settings, const CProductVersion& version)
    : m_downloadFolder(GetWritableDataFolder()), m_publicKeyPath(GetProgramFolder() + L"/Setup/UpdateKey.pem"),
      m_bootstrapperPath(GetProgramFolder() + L"/Setup/Restivo"), m_programPath(GetProgramFilePath()),
      m_processId(getpid()), m_host(host), m_settings(settings), m_version(version)
{ }

bool CProgramUpdate::UpdateProgram()
{
    NetworkConnectionHandle connection = 0;
    // The empty address is tested first, so no connection is requested without one.
    if (m_settings.m_url.empty() || !EstablishNetworkConnection(connection, Utf8ToWide(m_settings.m_url))) {
        ReleaseNetworkConnection(connection);
        std::wstring text = m_host.LoadText(kStringUpdateServerUnavailable);
        if (m_settings.m_url.empty())
            text += L"\n\nNo update server is set for this program: the setting Update:Url names one.";
        m_host.ShowMessage(text, UpdateMessageIcon::Exclamation);
        return false;
    }
    // The question runs beside the window, behind the progress display: a
    // server that is slow or never answers leaves the window usable, and
    // Cancel ends the wait.
    CUpdateAnswer answer;
    // Exceptions end here, so the connection is released below on this path as well.
    try {
        m_host.RunWithProgress([&](CProgressSink& sink) {
            // The position stays at 0: the call is made for its answer, which turns false once the
            // user cancels.
            answer = QueryUpdateService(m_settings, m_version, [&sink] { return sink.SetPos(0); });
        });
    } catch (const std::exception& failure) {
        answer = CUpdateAnswer();
        answer.m_error = failure.what();
    }
    ReleaseNetworkConnection(connection);
    // Tested before the kind of answer, so a cancel is not shown as a failure.
    if (answer.m_failure == HttpsFailure::Cancelled) return false;

    switch (answer.m_kind) {
    case UpdateAnswerKind::Busy:
        m_host.ShowMessage(m_host.LoadText(kStringUpdateServerBusy), UpdateMessageIcon::Exclamation);
        return false;
    case UpdateAnswerKind::Available:
        // With 4.2 installed, an offered minor 3 leads to the question about 4.3; minor 2 or lower
        // falls through and is shown as up to date.
        if (answer.m_minor > m_version.m_minor) {
            const std::wstring question =
                FormatNumbers(m_host.LoadText(kStringUpdateAvailable), {m_version.m_major, answer.m_minor});
            if (m_host.AskYesNo(question)) {
                const std::wstring cab = DownloadUpdate(answer.m_cabUrl);
                if (!cab.empty()) LaunchUpdateInstaller(cab);
            }
            return true;
        }
        [[fallthrough]];
    case UpdateAnswerKind::Current:
        m_host.ShowMessage(m_host.LoadText(kStringUpdateCurrent), UpdateMessageIcon::Information);
        return true;
    case UpdateAnswerKind::Failure: break;
    }
    std::fprintf(stderr, "talvorn: the update service was not asked: %s\n", answer.m_error.c_str());
    ShowFailure(answer.m_failure, answer.m_httpCode, answer.m_error);
    return false;
}

// The detail is shown only for the kind Other, such as a refused signature or a process that did
// not start. Other kinds are described by kind and status, and their detail goes to stderr alone.
void CProgramUpdate::ShowFailure(HttpsFailure failure, long httpCode, const std::string& detail)
{
    // The failed step, why, and what the user can do.
    const std::wstring reason = failure == HttpsFailure::Other && !detail.empty()
        ? Utf8ToWide(detail)
        : DescribeHttpsFailure(failure, httpCode);
    std::wstring text = m_host.LoadText(kStringOperationFailed);
    if (!text.empty()) text += L"\n\n";
    text += L"Update Program: " + reason + L".\n" + AdviseOnHttpsFailure(failure, httpCode);
    m_host.ShowMessage(text, UpdateMessageIcon::Exclamation);
}

std::wstring CProgramUpdate::DownloadUpdate(const std::string& cabUrl)
{
    const std::wstring cabPath = m_downloadFolder + L"/" + kUpdateCabName;
    const std::string cab = WideToUtf8(cabPath);
    const std::string signature = WideToUtf8(cabPath + kUpdateSignatureSuffix);
    enum class Outcome { Verified, Cancelled, Failed };
    // Failed is the starting value, so the early returns of the work that set only an error count
    // as failures.
    Outcome outcome = Outcome::Failed;
    std::string error;
    HttpsFailure failure = HttpsFailure::Other;
    long httpCode = 0;
    // Clears both files first, so a new CAB never lies beside the signature of an earlier
    // download.
    RemoveDownload(cabPath);

    const auto work = [&](CProgressSink& sink) {
        uint64_t position = 0;
        bool ranged = false;
        CHttpsRequest request;
        request.m_url = cabUrl;
        request.m_caFile = m_settings.m_caFile;
        request.m_maxBytes = m_settings.m_maxBytes;
        request.m_progress = [&](uint64_t received, uint64_t total) {
            // The total is 0 until the server announces it, so the range is set once, at the first
            // call that knows it.
            if (total > 0 && !ranged) {
                sink.SetRange(static_cast<int64_t>(total));
                ranged = true;
            }
            position = received;
            return sink.SetPos(static_cast<int64_t>(received));
        };
        const CHttpsResult cabResult = HttpsGetFile(request, cab);
        if (cabResult.m_status == CHttpsResult::Status::Cancelled) {
            outcome = Outcome::Cancelled;
            return;
        }
        if (!cabResult.IsComplete()) {
            error = cabUrl + ": " + cabResult.m_error;
            failure = cabResult.m_failure;
            httpCode = cabResult.m_httpCode;
            return;
        }

        // The same request serves again: the CA file stays, while the address, the size limit and
        // the callback are replaced.
        request.m_url = cabUrl + WideToUtf8(kUpdateSignatureSuffix);
        request.m_maxBytes = kMaxUpdateSignatureSize;
        // The bar stays full; the sink still tells of a cancel.
        request.m_progress = [&](uint64_t, uint64_t) { return sink.SetPos(static_cast<int64_t>(position)); };
        const CHttpsResult signatureResult = HttpsGetFile(request, signature);
        if (signatureResult.m_status == CHttpsResult::Status::Cancelled) {
            outcome = Outcome::Cancelled;
            return;
        }
        if (!signatureResult.IsComplete()) {
            error = request.m_url + ": " + signatureResult.m_error;
            failure = signatureResult.m_failure;
            httpCode = signatureResult.m_httpCode;
            return;
        }
        std::string why;
        if (!VerifyFileSignature(WideToUtf8(m_publicKeyPath), cab, signature, why)) {
            // The kind of failure stays Other here, so the user is shown this text.
            error = "the update's signature was not accepted: " + why;
            return;
        }
        // The signature check is given no sink, so a cancel made during it is noticed here, before
        // the download counts as verified.
        if (!sink.SetPos(static_cast<int64_t>(position))) {
            outcome = Outcome::Cancelled;
            return;
        }
        outcome = Outcome::Verified;
        sink.Finish();
    };
    try {
        m_host.RunWithProgress(work);
    } catch (const std::exception& failure) {
        // Overrides even a Verified set before the exception. In this block failure names the
        // exception; the outer variable of that name keeps its value for the call of Fail below.
        outcome = Outcome::Failed;
        error = failure.what();
    }

    if (outcome == Outcome::Verified) return cabPath;
    // Both files go after a cancel or a failure, but only a failure is reported.
    RemoveDownload(cabPath);
    if (outcome == Outcome::Failed) Fail(error, failure, httpCode);
    return {};
}

bool CProgramUpdate::LaunchUpdateInstaller(const std::wstring& cabPath)
{
    std::vector<std::string> argv{WideToUtf8(m_bootstrapperPath)};
    for (std::string& argument : UpdateInstallerArguments(m_processId, cabPath, m_programPath))
        argv.push_back(std::move(argument));
    CSpawnOptions options;
    // The bootstrapper outlives the program it waits for.
    options.m_newSession = true;
    int error = 0;
    const std::optional<pid_t> child = SpawnProcess(argv[0], argv, options, error);
    if (!child) {
        RemoveDownload(cabPath);
        Fail(argv[0] + " was not started: " + std::strerror(error));
        return false;
    }
    // Stored before the window is asked to close, so LaunchedProcess already answers while the
    // host does so. The CAB stays on disk for the bootstrapper.
    m_launched = child;
    m_host.CloseMainWindow();
    return true;
}

void CProgramUpdate::Fail(const std::string& why, HttpsFailure failure, long httpCode)
{
    m_lastError = why;
    std::fprintf(stderr, "talvorn: the program update failed: %s\n", why.c_str());
    // A transfer's failure in the user's words; others as the log says them.
    ShowFailure(failure, httpCode, why);
}

void CProgramUpdate::RemoveDownload(const std::wstring& cabPath)
{
    // The results are ignored because the files may not exist, as before a first download.
    std::remove(WideToUtf8(cabPath).c_str());
    std::remove(WideToUtf8(cabPath + kUpdateSignatureSuffix).c_str());
}

} // namespace talvorn
