/*
 * Fetches an https address through a libcurl loaded at run time and hands the body piece by piece
 * to a sink, with a text and a file variant built on the same call. Two callbacks run during the
 * transfer and record in a shared structure why they stopped it, since curl's own code does not
 * tell those reasons apart. After the transfer these flags, then curl's code, then the HTTP status
 * decide the result. Separate functions turn a failure kind into a sentence and into advice for
 * the user.
 */
#include "app/HttpsClient.h"

#include "app/CurlLibrary.h"

#include <cstdio>
#include <memory>

namespace talvorn {
namespace {

// Limits the connection phase alone, including the secure handshake; a stall after that is caught
// by the low-speed limits below.
constexpr long kConnectTimeoutSeconds = 30;
// Slower than one byte a second for a minute counts as a stalled server.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 60;
// One redirect more than this ends the transfer with a curl code that is classified as Other.
constexpr long kMaxRedirects = 5;

// The state both callbacks share. It holds references to the caller's request and sink, so it must
// not outlive the HttpsGet call that creates it.
struct CTransfer {
    const CHttpsRequest& m_request;
    const HttpsBodySink& m_body;
    uint64_t m_received = 0;
    bool m_tooLarge = false;
    bool m_sinkRefused = false;
    bool m_cancelled = false;
};

// Curl takes any return value other than the number of bytes offered as an error and ends the
// transfer, so returning 0 is how a piece is refused.
size_t WriteBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<CTransfer*>(context);
    const size_t bytes = size * count;
    transfer.m_received += bytes;
    // The total is tested before the sink sees the piece, so the sink never gets more than the
    // limit. With a limit of 1000 and 900 bytes received, a piece of 200 makes 1100 and is refused
    // whole; reaching exactly 1000 passes. A limit of 0 means none.
    if (transfer.m_request.m_maxBytes != 0 && transfer.m_received > transfer.m_request.m_maxBytes) {
        transfer.m_tooLarge = true;
        return 0;
    }
    if (!transfer.m_body(std::string_view(data, bytes))) {
        transfer.m_sinkRefused = true;
        return 0;
    }
    return bytes;
}

// A result other than 0 makes curl abort the transfer. The total is 0 while the server has not
// announced a size, so a progress display must not divide by it unchecked.
int ReportProgress(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<CTransfer*>(context);
    if (!transfer.m_request.m_progress) return 0;
    if (!transfer.m_request.m_progress(static_cast<uint64_t>(now), static_cast<uint64_t>(total))) {
        transfer.m_cancelled = true;
        return 1;
    }
    return 0;
}

} // namespace

// The same curl code can mean different things before and after a connection exists, so the flag
// separates a server that was never reached from one that was reached but did not answer fully.
HttpsFailure ClassifyCurlFailure(int curlCode, bool connected)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK: return HttpsFailure::None;
    case CURLE_ABORTED_BY_CALLBACK: return HttpsFailure::Cancelled;
    case CURLE_OPERATION_TIMEDOUT:
        return connected ? HttpsFailure::TimedOutAnswering : HttpsFailure::TimedOutConnecting;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpsFailure::NameUnknown;
    case CURLE_COULDNT_CONNECT: return HttpsFailure::Unreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return HttpsFailure::Certificate;
    case CURLE_SSL_CONNECT_ERROR: return HttpsFailure::SecureConnection;
    // A server that closes or stalls after the connection: no answer.
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return connected ? HttpsFailure::NoAnswer : HttpsFailure::Unreachable;
    case CURLE_FILESIZE_EXCEEDED: return HttpsFailure::TooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpsFailure::NotHttps;
    default: return HttpsFailure::Other;
    }
}

namespace {

// The meaning of the statuses a server commonly answers with.
std::wstring StatusMeaning(long httpCode)
{
    switch (httpCode) {
    case 400: return L" (bad request)";
    case 401: return L" (a login is needed)";
    case 403: return L" (access forbidden)";
    case 404: return L" (not found)";
    case 410: return L" (gone)";
    case 429: return L" (too many requests)";
    case 500: return L" (internal server error)";
    case 502: return L" (bad gateway)";
    case 503: return L" (service unavailable)";
    case 504: return L" (gateway timeout)";
    default: return L"";
    }
}

} // namespace

// The HTTP code is used for the HttpStatus failure alone and ignored for the others.
std::wstring DescribeHttpsFailure(HttpsFailure failure, long httpCode)
{
    switch (failure) {
    case HttpsFailure::None: return L"nothing failed";
    case HttpsFailure::Cancelled: return L"the transfer was cancelled";
    case HttpsFailure::TimedOutConnecting: return L"the connection timed out: the server could not be reached";
    case HttpsFailure::TimedOutAnswering:
        return L"the connection timed out: the server accepted the connection but sent no answer";
    case HttpsFailure::NoAnswer: return L"the server closed the connection without a whole answer";
    case HttpsFailure::NameUnknown: return L"the server's name was not found";
    case HttpsFailure::Unreachable: return L"the server refused the connection or cannot be reached";
    case HttpsFailure::Certificate: return L"the server's certificate was refused";
    case HttpsFailure::SecureConnection: return L"no secure connection could be made with the server";
    case HttpsFailure::HttpStatus: return L"the server answered " + std::to_wstring(httpCode) + StatusMeaning(httpCode);
    case HttpsFailure::TooLarge: return L"the server's answer is too large";
    case HttpsFailure::NotHttps: return L"the update address is not an https address";
    case HttpsFailure::Other: break;
    }
    return L"the transfer failed";
}

std::wstring AdviseOnHttpsFailure(HttpsFailure failure, long httpCode)
{
    // Statuses 408 and 429 are left out because they can pass with time. So 404 leads to the
    // advice to check the address, while 429 falls through to the switch and its advice to try
    // again later.
    const bool refusedRequest = httpCode >= 400 && httpCode < 500 && httpCode != 408 && httpCode != 429;
    if (failure == HttpsFailure::HttpStatus && refusedRequest)
        return L"The update address may be wrong or no longer served: check it (the setting Update:Url), or ask "
               L"the server's operator.";
    switch (failure) {
    case HttpsFailure::TimedOutConnecting:
    case HttpsFailure::NameUnknown:
    case HttpsFailure::Unreachable: return L"Check the network connection and the update address, then try again.";
    case HttpsFailure::TimedOutAnswering:
    case HttpsFailure::NoAnswer:
    case HttpsFailure::HttpStatus:
    case HttpsFailure::TooLarge: return L"The update server may be busy or down: try again later.";
    case HttpsFailure::Certificate:
    case HttpsFailure::SecureConnection:
        return L"Check the computer's date and time and the update address; the server must show a certificate "
               L"that this computer trusts.";
    case HttpsFailure::NotHttps: return L"Set an update address that starts with https://.";
    default: return L"Try again later.";
    }
}

// Blocks the calling thread until the transfer ends, and runs the sink and the progress function
// on that thread. The sink may have received part of a body even when the result is a failure, so
// callers must check the result before using what was stored.
CHttpsResult HttpsGet(const CHttpsRequest& request, const HttpsBodySink& body)
{
    CHttpsResult result;
    const CCurlLibrary* lib = OpenCurlLibrary(&result.m_error);
    if (lib == nullptr) return result;
    // The deleter is the function pointer from the loaded library; decltype only names its type
    // and calls nothing. The handle is thus released on every return path.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib->m_easyInit(), lib->m_easyCleanup);
    if (!curl) {
        result.m_error = "libcurl could not be initialised";
        return result;
    }
    CTransfer transfer{request, body};
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    lib->m_easySetopt(handle, CURLOPT_URL, request.m_url.c_str());
    lib->m_easySetopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    // The protocol limit is set for redirects too, so a server cannot send the transfer on to an
    // address that is not https.
    lib->m_easySetopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib->m_easySetopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    lib->m_easySetopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    lib->m_easySetopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl check that the certificate was issued for the host in the address,
    // beyond the check of its chain above.
    lib->m_easySetopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.m_caFile.empty()) lib->m_easySetopt(handle, CURLOPT_CAINFO, request.m_caFile.c_str());
    // Signals are no way to time out a worker thread.
    lib->m_easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    lib->m_easySetopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    lib->m_easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    lib->m_easySetopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    // Without a positive timeout the transfer has no total time limit, and a slow but steady
    // download may take as long as it needs.
    if (request.m_timeout.count() > 0)
        lib->m_easySetopt(handle, CURLOPT_TIMEOUT, static_cast<long>(request.m_timeout.count()));
    // Lets curl stop early when the server announces a size above the limit; WriteBody covers
    // answers whose size is not announced.
    if (request.m_maxBytes != 0)
        lib->m_easySetopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.m_maxBytes));
    lib->m_easySetopt(handle, CURLOPT_WRITEFUNCTION, &WriteBody);
    lib->m_easySetopt(handle, CURLOPT_WRITEDATA, &transfer);
    lib->m_easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
    lib->m_easySetopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // Curl keeps progress reporting off by default, and without this line ReportProgress, and with
    // it cancelling, would never run.
    lib->m_easySetopt(handle, CURLOPT_NOPROGRESS, 0L);
    lib->m_easySetopt(handle, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = lib->m_easyPerform(handle);
    // Stays 0 when no response arrived, for example when the name was not found.
    lib->m_easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &result.m_httpCode);
    // A connection was made when it has a local port: the connect time stays
    // 0 while the secure handshake has not ended (a server that accepts and
    // never answers).
    curl_off_t connectTime = 0;
    long localPort = 0;
    lib->m_easyGetinfo(handle, CURLINFO_CONNECT_TIME_T, &connectTime);
    lib->m_easyGetinfo(handle, CURLINFO_LOCAL_PORT, &localPort);
    // The flags are tested before curl's code because a refused piece ends with the same write
    // error whether the size limit or the sink was the cause.
    if (transfer.m_cancelled) {
        result.m_status = CHttpsResult::Status::Cancelled;
        result.m_failure = HttpsFailure::Cancelled;
        result.m_error = "cancelled";
    } else if (transfer.m_tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.m_failure = HttpsFailure::TooLarge;
        result.m_error = "the answer is larger than " + std::to_string(request.m_maxBytes) + " bytes";
    } else if (transfer.m_sinkRefused) {
        result.m_error = "the answer could not be stored";
    } else if (code != CURLE_OK) {
        result.m_failure = ClassifyCurlFailure(code, connectTime > 0 || localPort > 0);
        // The buffer starts out empty, so an empty text means curl gave no details and its general
        // message for the code is used.
        result.m_error = errorText[0] != '\0' ? errorText : lib->m_easyStrerror(code);
    } else if (result.m_httpCode < 200 || result.m_httpCode > 299) {
        // Curl counts a 404 as a successful transfer, so the status is tested here; the body of
        // such an error page has by then already gone to the sink.
        result.m_failure = HttpsFailure::HttpStatus;
        result.m_error = "HTTP status " + std::to_string(result.m_httpCode);
    } else {
        result.m_status = CHttpsResult::Status::Complete;
        result.m_failure = HttpsFailure::None;
    }
    return result;
}

// The text is cleared first, so nothing from an earlier call remains, but after a failure it may
// hold part of an answer or an error page.
CHttpsResult HttpsGetText(const CHttpsRequest& request, std::string& text)
{
    text.clear();
    return HttpsGet(request, [&text](std::string_view piece) {
        text.append(piece);
        return true;
    });
}

// The file is created or emptied before the request starts, so earlier content under this path is
// gone whatever the outcome. It stays in place only after a complete transfer.
CHttpsResult HttpsGetFile(const CHttpsRequest& request, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        CHttpsResult result;
        result.m_error = "cannot create " + path;
        return result;
    }
    CHttpsResult result = HttpsGet(request, [file](std::string_view piece) {
        // A short write, such as on a full disk, refuses the piece and so ends the transfer at
        // once.
        return std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
    });
    // Closing writes out what is still buffered, so a write error may show only here. It turns a
    // complete result into a failed one, but does not replace the message of a transfer that had
    // already failed.
    if (std::fclose(file) != 0 && result.IsComplete()) {
        result.m_status = CHttpsResult::Status::Failed;
        result.m_error = "cannot write " + path;
    }
    if (!result.IsComplete()) std::remove(path.c_str());
    return result;
}

} // namespace talvorn
