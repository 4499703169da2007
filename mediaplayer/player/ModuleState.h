#pragma once
// State of the player's library as a whole: the count of live objects and
// server locks that DllCanUnloadNow reads, and the host's services.

#include "platform/com/HostServices.h"

namespace talvorn::media {

void LockModule();
void UnlockModule();
long ModuleLockCount();

void SetHostServices(const com::HostServices* services);
// Null until the host has handed its services.
const com::HostServices* GetHostServices();

} // namespace talvorn::media
