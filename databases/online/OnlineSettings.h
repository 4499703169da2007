#pragma once
// What the online client is configured with: the server's address, the
// login name, the protocol's keys and the time-outs. The program keeps them
// in its settings store under "Online:..."; no server is built in, so the
// host stays empty until the user (or an opened address) names one.

#include "databases/online/ServerPacket.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace talvorn {

class CSettingsStore;

struct COnlineSettings {
    // Empty: the host of the address the online database was opened from.
    std::wstring m_host;
    // The server's address for the data-connection step and the book.
    std::wstring m_url;
    uint16_t m_port = 23;
    std::wstring m_userName = L"Guest";
    FramingKey m_framingKey = {0x6B1E5A27u, 0x0000002Du, 0x00000011u};
    uint32_t m_initialKey = 0x3C9D71E4u;
    uint32_t m_loginKey = 0x81F2A65Bu;
    std::chrono::milliseconds m_connectTimeout{10000};
    // Longest wait for any awaited message (session start, search result,
    // game data, book reply).
    std::chrono::milliseconds m_replyTimeout{30000};

    // The defaults above, replaced by the store's values where it has them.
    static COnlineSettings FromStore(const CSettingsStore& store);
    // The host to connect to for an address: m_host, else the address's host.
    std::wstring HostFor(const std::wstring& url) const;
};

// The host part of "scheme://host[:port][/path]"; empty when there is none.
std::wstring HostOfUrl(const std::wstring& url);

} // namespace talvorn
