#pragma once
// The text of a PGN file: read in large blocks and decoded in the code page
// DetectTextCodePage gives it.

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
