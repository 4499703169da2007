#pragma once
// The resident memory of this process, from /proc/self/status.

namespace talvorn {

// VmRSS in KiB; -1 when it cannot be read.
long ResidentKilobytes();

} // namespace talvorn
