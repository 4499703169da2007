#pragma once
// libcurl, opened on the first transfer instead of at the program's start:
// linked in, it and the libraries it needs (TLS, Kerberos, LDAP, SSH, ...)
// cost about 4 MB of every running program that never downloads anything.

#include <curl/curl.h>

#include <string>

namespace talvorn {

struct CCurlLibrary {
    decltype(&curl_global_init) m_globalInit = nullptr;
    decltype(&curl_easy_init) m_easyInit = nullptr;
    decltype(&curl_easy_cleanup) m_easyCleanup = nullptr;
    decltype(&curl_easy_setopt) m_easySetopt = nullptr;
    decltype(&curl_easy_perform) m_easyPerform = nullptr;
    decltype(&curl_easy_getinfo) m_easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) m_easyStrerror = nullptr;
};

// The library, opened and initialised once (thread-safe); nullptr when it
// cannot be opened, with the reason in *error.
const CCurlLibrary* OpenCurlLibrary(std::string* error);

} // namespace talvorn
