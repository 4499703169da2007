#pragma once
// Whether the media player plug-in is registered: its ProgID's key exists.

#include "platform/Registry.h"

namespace talvorn::media {

bool IsMediaPlayerInstalled(const CRegistry& registry);

} // namespace talvorn::media
