/*
 * Runs a one-thread HTTPS server inside the test process. The constructor makes the certificates,
 * binds a port and starts a thread that takes one connection after another, reads a single request
 * and sends the answer set for its path. Tests set answers and read the recorded requests from
 * their own thread, so one mutex guards both containers. The destructor raises a stop flag and
 * joins the thread before it releases the socket and TLS context that the thread uses.
 */
#pragma once
// A small HTTPS server on 127.0.0.1 for the update tests, with a test
// certificate authority made at start: the CA's certificate goes to a PEM
// file the client is told to trust, the server's certificate names the
// address 127.0.0.1. Each path answers with a scripted response: a status,
// a body, and optionally a connection dropped part-way through the body.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvorn::testing {

// Tests fill this by position, as in {200, cab, 100 * 1024}, so the order of the fields matters.
struct CScriptedResponse {
    int m_status = 200;
    std::string m_body;
    // Bytes of the body sent before the connection is dropped (no TLS
    // close); negative: the whole body.
    long m_cutAfter = -1;
};

class CLoopbackHttpsServer {
public:
    // `caFile` receives the test CA's certificate.
    explicit CLoopbackHttpsServer(const std::string& caFile)
    {
        // A client that hangs up early would otherwise end the whole test process at the next
        // write. With the signal ignored the write fails and Respond returns false. The setting
        // holds for the process, also after the server is gone.
        std::signal(SIGPIPE, SIG_IGN);
        // Has to come before the thread starts, which reads m_context without a lock.
        MakeCertificates(caFile);
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(m_listener, 8), 0);
        socklen_t length = sizeof address;
        // The socket was bound with port 0, so the kernel picked a free one; this reads it back
        // for Url.
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CLoopbackHttpsServer()
    {
        // An idle server sees the flag within one 50 ms poll; a connection in progress is finished
        // first.
        m_stop = true;
        m_thread.join();
        close(m_listener);
        SSL_CTX_free(m_context);
    }

    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }
    int Port() const { return m_port; }

    // Replaces an earlier answer for the same path, also while the server runs. The key has no
    // query: "/update" also answers "/update?major=4&minor=2".
    void Answer(const std::string& path, CScriptedResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_responses[path] = std::move(response);
    }
    // The request targets received so far ("/path?query").
    std::vector<std::string> Requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    static EVP_PKEY* NewKey() { return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"); }

    // A null issuer makes the certificate name itself as issuer; with its own key passed as
    // issuerKey it is self-signed. The caller frees the result.
    static X509* NewCertificate(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuerKey, bool ca)
    {
        // Goes on counting across servers in one process: 1 and 2 for the first CA and its server
        // certificate, 3 for the next CA.
        static long serial = 1;
        X509* certificate = X509_new();
        // The field counts from zero, so 2 means X.509 version 3, which extensions need.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
        X509_set_issuer_name(certificate, X509_get_subject_name(issuer != nullptr ? issuer : certificate));
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // The "hash" extension is computed from the subject's public key, so the key must be set
        // before this point.
        X509V3_set_ctx(&context, issuer != nullptr ? issuer : certificate, certificate, nullptr, nullptr, 0);
        const std::vector<std::pair<int, const char*>> extensions = ca
            ? std::vector<std::pair<int, const char*>>{{NID_basic_constraints, "critical,CA:TRUE"},
                                                       {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                                       {NID_subject_key_identifier, "hash"}}
            : std::vector<std::pair<int, const char*>>{{NID_basic_constraints, "CA:FALSE"},
                                                       {NID_subject_alt_name, "IP:127.0.0.1"},
                                                       {NID_ext_key_usage, "serverAuth"}};
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
        // Signing comes last because the signature covers every field and extension set above.
        X509_sign(certificate, issuerKey, EVP_sha256());
        return certificate;
    }

    void MakeCertificates(const std::string& caFile)
    {
        EVP_PKEY* caKey = NewKey();
        X509* ca = NewCertificate(caKey, "Talvorn test CA", nullptr, caKey, true);
        EVP_PKEY* serverKey = NewKey();
        X509* server = NewCertificate(serverKey, "127.0.0.1", ca, caKey, false);
        FILE* file = std::fopen(caFile.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        PEM_write_X509(file, ca);
        std::fclose(file);
        m_context = SSL_CTX_new(TLS_server_method());
        // The context takes its own references, so the local certificate and key can be freed
        // below.
        SSL_CTX_use_certificate(m_context, server);
        SSL_CTX_use_PrivateKey(m_context, serverKey);
        X509_free(server);
        EVP_PKEY_free(serverKey);
        X509_free(ca);
        EVP_PKEY_free(caKey);
    }

    void Serve()
    {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            // There is one thread for all clients, so a stalled one may hold up a read or write
            // for five seconds at most.
            timeval timeout{5, 0};
            setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            SSL* ssl = SSL_new(m_context);
            SSL_set_fd(ssl, connection);
            bool closeCleanly = false;
            // A client that refuses the certificate fails here, and its request is never recorded.
            if (SSL_accept(ssl) == 1) closeCleanly = Respond(ssl);
            if (closeCleanly) SSL_shutdown(ssl);
            SSL_free(ssl);
            close(connection);
            ERR_clear_error();
        }
    }

    // False when the connection is to be dropped without a TLS close.
    bool Respond(SSL* ssl)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got <= 0) return false;
            request.append(buffer, static_cast<size_t>(got));
        }
        // For "GET /update?major=4 HTTP/1.1" start is 4, the target is "/update?major=4" and the
        // path "/update".
        const size_t start = request.find(' ') + 1;
        const std::string target = request.substr(start, request.find(' ', start) - start);
        const std::string path = target.substr(0, target.find('?'));
        CScriptedResponse response{404, "not here", -1};
        {
            // The response is copied under the lock, so Answer can replace it while the copy is
            // being sent.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(target);
            if (const auto found = m_responses.find(path); found != m_responses.end()) response = found->second;
        }
        // The length is that of the whole body even when it will be cut, which lets the client
        // notice that bytes are missing.
        const std::string head = "HTTP/1.1 " + std::to_string(response.m_status) +
            " Scripted\r\nContent-Length: " + std::to_string(response.m_body.size()) + "\r\nConnection: close\r\n\r\n";
        const size_t bodyBytes = response.m_cutAfter < 0 ? response.m_body.size() : size_t(response.m_cutAfter);
        const std::string sent = head + response.m_body.substr(0, bodyBytes);
        for (size_t at = 0; at < sent.size();) {
            const int wrote =
                SSL_write(ssl, sent.data() + at, static_cast<int>(std::min<size_t>(sent.size() - at, 16384)));
            if (wrote <= 0) return false;
            at += static_cast<size_t>(wrote);
        }
        return response.m_cutAfter < 0;
    }

    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Guards m_responses and m_requests; mutable so that the const Requests can lock it.
    mutable std::mutex m_mutex;
    std::map<std::string, CScriptedResponse> m_responses;
    std::vector<std::string> m_requests;
};

} // namespace talvorn::testing
