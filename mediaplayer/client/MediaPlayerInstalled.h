#pragma once
// Whether the media player plug-in is registered: its version-independent
// ProgID is known to the runtime's registry.

#include "platform/com/ComRuntime.h"

namespace talvorn::media {

bool IsMediaPlayerInstalled(const com::CComRuntime& runtime);

} // namespace talvorn::media
