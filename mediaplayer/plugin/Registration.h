#pragma once
// The player's registration under HKEY_CLASSES_ROOT, written and removed
// through the host's registry services.

#include "platform/com/HostServices.h"

#include <string>

namespace talvorn::media::plugin {

com::HRESULT RegisterPlayer(const com::HostServices& services, const std::u16string& modulePath);
com::HRESULT UnregisterPlayer(const com::HostServices& services);

} // namespace talvorn::media::plugin
