/*
 * Looks the player's version-independent ProgID up in the given runtime on each call, caching
 * nothing.
 */
#include "mediaplayer/client/MediaPlayerInstalled.h"

#include "mediaplayer/player/KVPlayerInterface.h"

namespace talvorn::media {

bool IsMediaPlayerInstalled(const com::CComRuntime& runtime)
{
    return runtime.IsProgIdRegistered(kPlayerVersionIndependentProgId);
}

} // namespace talvorn::media
