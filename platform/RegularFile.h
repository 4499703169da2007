#pragma once
// Opening a file whose contents are read or written as a whole: a device
// (/dev/zero), a FIFO or a socket may never end, and opening a FIFO for
// reading waits for a writer, so the open itself never waits and anything but
// a regular file (or a folder, which the caller refuses in its own words) is
// refused on the opened descriptor before a byte is read.

#include <string>

namespace talvorn {

// The error number given for a path that exists but is neither a regular
// file nor a folder. No system error number names this case.
inline constexpr int kErrorNotRegularFile = 0x10000;

// open(2) of path with flags (created files get mode 0666 less the umask);
// the descriptor, blocking as usual once open, or -1 with *error set to the
// system's error number, EISDIR for a folder, or kErrorNotRegularFile.
int OpenRegularFile(const std::string& path, int flags, int* error);

// The message of an error number of the file functions on path:
// "PATH: <the system's text>", or "PATH is not a regular file".
std::string DescribeFileError(const std::string& path, int error);

} // namespace talvorn
