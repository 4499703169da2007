/*
 * Marks a held connection with handle 1 and none with 0; an empty URL still releases the old one.
 */
#include "platform/ConnectionManager.h"

namespace talvorn {

bool EstablishNetworkConnection(NetworkConnectionHandle& handle, const std::wstring& url)
{
    ReleaseNetworkConnection(handle);
    if (url.empty()) return false;
    handle = 1;
    return true;
}

void ReleaseNetworkConnection(NetworkConnectionHandle& handle) { handle = 0; }

} // namespace talvorn
