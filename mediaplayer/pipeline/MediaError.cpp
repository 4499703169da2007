/*
 * Maps a decoding library result to a player error; zero also becomes kErrUnknown, so callers
 * should pass failures only.
 */
#include "mediaplayer/pipeline/MediaError.h"

namespace talvorn::media {

MediaError ErrorFromResult(int result)
{
    switch (result) {
    case 1:
    case -42: return {kErrFormatUnknown, kMessageCannotOpen};
    case 2:
    case -2: return {kErrFileNotFound, kMessageCannotOpen};
    case 12:
    case -12: return {kErrNoMem, kMessageUnknownError};
    default: return {kErrUnknown, kMessageUnknownError};
    }
}

} // namespace talvorn::media
