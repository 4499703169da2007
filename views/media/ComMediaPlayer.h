#pragma once
// The media player plug-in as the media window's player: created by its
// version-independent ProgID through the COM-like layer, driven through
// IDispatch::Invoke with the player's dispatch ids, its events taken by a
// sink advised at the player's event connection point.

#include "views/media/MediaPlayer.h"

namespace talvorn::com {
class CComRuntime;
}

namespace talvorn::media {

// Null when the class is not registered or cannot be created.
std::unique_ptr<IMediaPlayer> CreateComMediaPlayer(com::CComRuntime& runtime, IMediaPlayerEvents& events);

// A factory over the runtime, for CMediaModel.
MediaPlayerFactory ComMediaPlayerFactory(com::CComRuntime& runtime);

} // namespace talvorn::media
