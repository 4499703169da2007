#pragma once
// HTTPS GET over libcurl for the program update: https only (redirects too),
// the server's certificate and name always checked (against the system's
// certificate store, or a given CA file), the body bounded, stalled
// transfers ended, and the transfer stoppable from its progress callback.
// Only a complete transfer answered with a 2xx status counts as complete.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace talvorn {

struct CHttpsRequest {
    std::string m_url;
    // PEM certificates of the trusted authorities; empty: the system's store.
    std::string m_caFile;
    // A larger body ends the transfer as failed.
    uint64_t m_maxBytes = 0;
    // Bytes received and the announced total (0 while unknown); false
    // stops the transfer as cancelled. Called on the transferring thread.
    std::function<bool(uint64_t received, uint64_t total)> m_progress;
    // The whole transfer's limit; zero: none (a stall still ends it).
    std::chrono::seconds m_timeout{0};
};

// What ended a transfer that did not complete.
enum class HttpsFailure {
    None,
    Cancelled,
    TimedOutConnecting, // no connection within the time
    TimedOutAnswering,  // connected, but no (whole) answer within the time
    NoAnswer,           // connected, but the server closed without an answer
    NameUnknown,        // the server's name was not found
    Unreachable,        // the connection was refused or the network is down
    Certificate,        // the server's certificate was refused
    SecureConnection,   // the secure connection could not be made
    HttpStatus,         // the server answered with a status other than 2xx
    TooLarge,
    NotHttps,
    Other,
};

struct CHttpsResult {
    enum class Status { Complete, Cancelled, Failed };
    Status m_status = Status::Failed;
    HttpsFailure m_failure = HttpsFailure::Other;
    // The last response's status code, 0 when none came.
    long m_httpCode = 0;
    // Why a transfer failed, for the log.
    std::string m_error;

    bool IsComplete() const { return m_status == Status::Complete; }
};

// Receives the body in pieces; false stops the transfer as failed.
using HttpsBodySink = std::function<bool(std::string_view piece)>;

CHttpsResult HttpsGet(const CHttpsRequest& request, const HttpsBodySink& body);
// The kind of failure of a libcurl result code (connected: a connection to
// the server was made before it ended).
HttpsFailure ClassifyCurlFailure(int curlCode, bool connected);
// What failed, in the user's words ("the server answered 404 (not found)"),
// and what the user can do about it (for a status, by its class: a request
// the server refuses points at the address, a server error at the server).
std::wstring DescribeHttpsFailure(HttpsFailure failure, long httpCode);
std::wstring AdviseOnHttpsFailure(HttpsFailure failure, long httpCode = 0);
// The body into a text.
CHttpsResult HttpsGetText(const CHttpsRequest& request, std::string& text);
// The body into a new file at path (replaced when it exists); the file is
// removed unless the transfer is complete.
CHttpsResult HttpsGetFile(const CHttpsRequest& request, const std::string& path);

} // namespace talvorn
