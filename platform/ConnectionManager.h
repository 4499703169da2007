#pragma once
// The data-connection step before talking to a server. A Linux machine's
// network is up whenever it is, so the stand-ins only keep the handle's
// bookkeeping: establishing always succeeds for a non-empty address, and the
// socket's own connect reports whether the server can be reached.

#include <cstdint>
#include <string>

namespace talvorn {

// 0 holds no connection.
using NetworkConnectionHandle = uintptr_t;

// Releases a handle held before, then establishes a connection for the URL.
bool EstablishNetworkConnection(NetworkConnectionHandle& handle, const std::wstring& url);
// Releases a held handle and clears it.
void ReleaseNetworkConnection(NetworkConnectionHandle& handle);

} // namespace talvorn
