/*
 * Tests only for the versioned ProgID's key and never loads the library, so a key left behind
 * still counts as installed.
 */
#include "mediaplayer/player/MediaPlayerInstalled.h"

#include "mediaplayer/player/KVPlayerInterface.h"
#include "platform/com/ComRuntime.h"

namespace talvorn::media {

bool IsMediaPlayerInstalled(const CRegistry& registry)
{
    return registry.KeyExists(std::wstring(com::kClassesRoot) + L"\\" + kPlayerProgId);
}

} // namespace talvorn::media
