#pragma once
// The text of a PGN file: read in large blocks and decoded by its byte-order
// mark, as UTF-8 when it is valid UTF-8, else in the system ANSI code page.

#include <string>
#include <string_view>

namespace talvorn {

std::wstring DecodePgnBytes(std::string_view bytes);
// Throws CFileException when the file cannot be read.
std::wstring ReadPgnFileText(const std::string& path);
// The file's bytes as they are. Throws CFileException when the file cannot be
// read or is no regular file (a device, pipe or folder).
std::string ReadPgnFileBytes(const std::string& path);

} // namespace talvorn
