/*
 * Lays the stored settings over the defaults of COnlineSettings and determines the host to connect
 * to, either the configured one or the one cut out of an address. A port or time-out outside its
 * range leaves the default in place.
 */
#include "databases/online/OnlineSettings.h"

#include "core/util/SettingsStore.h"

namespace talvorn {

namespace {

uint32_t Word(const CSettingsStore& store, const wchar_t* key, uint32_t fallback)
{
    // The store holds signed numbers, so a word with its top bit set passes through as negative:
    // 0xFFFFFFFF goes in as -1 and comes back unchanged.
    return static_cast<uint32_t>(store.GetInt(key, static_cast<int32_t>(fallback)));
}

std::chrono::milliseconds Milliseconds(const CSettingsStore& store, const wchar_t* key,
                                       std::chrono::milliseconds fallback)
{
    const int32_t value = store.GetInt(key, static_cast<int32_t>(fallback.count()));
    // Zero or a negative value would leave no time to wait.
    return value > 0 ? std::chrono::milliseconds(value) : fallback;
}

} // namespace

COnlineSettings COnlineSettings::FromStore(const CSettingsStore& store)
{
    COnlineSettings settings;
    settings.m_host = store.GetString(L"Online:Host");
    settings.m_url = store.GetString(L"Online:URL");
    const int32_t port = store.GetInt(L"Online:Port", settings.m_port);
    // Checked before narrowing: 65536 would become port 0 in 16 bits.
    if (port > 0 && port < 65536) settings.m_port = static_cast<uint16_t>(port);
    settings.m_userName = store.GetStringDefault(L"Online:User", settings.m_userName);
    for (int i = 0; i < 3; ++i) {
        const std::wstring key = L"Online:FramingKey" + std::to_wstring(i);
        settings.m_framingKey[i] = Word(store, key.c_str(), settings.m_framingKey[i]);
    }
    settings.m_initialKey = Word(store, L"Online:InitialKey", settings.m_initialKey);
    settings.m_loginKey = Word(store, L"Online:LoginKey", settings.m_loginKey);
    settings.m_connectTimeout = Milliseconds(store, L"Online:ConnectTimeout", settings.m_connectTimeout);
    settings.m_replyTimeout = Milliseconds(store, L"Online:ReplyTimeout", settings.m_replyTimeout);
    return settings;
}

std::wstring COnlineSettings::HostFor(const std::wstring& url) const
{
    return m_host.empty() ? HostOfUrl(url) : m_host;
}

std::wstring HostOfUrl(const std::wstring& url)
{
    const size_t scheme = url.find(L"://");
    if (scheme == std::wstring::npos) return {};
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of(L"/?#", start);
    std::wstring host = url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // The user part has to go before the port is looked for, because it may contain a colon
    // itself.
    const size_t user = host.rfind(L'@');
    if (user != std::wstring::npos) host.erase(0, user + 1);
    const size_t port = host.find(L':');
    if (port != std::wstring::npos) host.erase(port);
    return host;
}

} // namespace talvorn
