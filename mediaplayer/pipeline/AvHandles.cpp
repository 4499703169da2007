/*
 * Silences FFmpeg's log, a process-wide setting, at most once, unless the environment variable
 * TALVORN_FFMPEG_LOG exists with whatever value.
 */
#include "mediaplayer/pipeline/AvHandles.h"

#include <cstdlib>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace talvorn::media {

void InitialiseDecodingLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!std::getenv("TALVORN_FFMPEG_LOG")) av_log_set_level(AV_LOG_QUIET);
    });
}

} // namespace talvorn::media
