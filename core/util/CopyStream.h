#pragma once

#include "core/util/ProgressSink.h"
#include "platform/File.h"

namespace talvorn {

// Empties the destination and copies the source into it from the source's
// current position, in pieces of 1,024 bytes, telling the sink (when given)
// the source's length as its range and the total copied after every read.
// Returns false when the sink reports that the user cancelled (the copy stops
// there), true when everything was copied. The sink is finished either way.
bool CopyStreamWithProgress(CFile& destination, CFile& source, CProgressSink* sink);

} // namespace talvorn
