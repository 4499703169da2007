#pragma once
// The whole of a file a tool reads as its input (a script, an outline, a
// text). Only a regular file is read: a device or FIFO would never end.

#include <string>

namespace talvorn {

// Throws CFileException naming the file when it cannot be read.
std::string ReadInputFile(const std::string& path);

} // namespace talvorn
