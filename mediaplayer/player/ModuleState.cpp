/*
 * Holds two atomics for the whole library, so threads need no mutex here. Each LockModule needs
 * its UnlockModule, or the count never returns to zero.
 */
#include "mediaplayer/player/ModuleState.h"

#include <atomic>

namespace talvorn::media {
namespace {

std::atomic<long> g_locks{0};
std::atomic<const com::HostServices*> g_services{nullptr};

} // namespace

void LockModule() { ++g_locks; }

void UnlockModule() { --g_locks; }

long ModuleLockCount() { return g_locks; }

void SetHostServices(const com::HostServices* services)
{
    // A table smaller than the structure known here is refused, since its last members would lie
    // past its end. Only the pointer is kept, so the table must outlive its use.
    g_services = services && services->m_size >= sizeof(com::HostServices) ? services : nullptr;
}

const com::HostServices* GetHostServices() { return g_services; }

} // namespace talvorn::media
