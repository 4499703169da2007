#pragma once
// The bytes of a PGN file for one pass over its games: the file is mapped
// when it can be, and read into memory when it cannot (a file system without
// mappings), so a large file costs no copy in the usual case.

#include "platform/MappedFile.h"

#include <string>
#include <string_view>

namespace talvorn {

class CMappedPgnFile {
public:
    // Throws CFileException when the file can be neither mapped nor read, or
    // is no regular file (a device, pipe or folder).
    explicit CMappedPgnFile(const std::string& path);
    CMappedPgnFile(const CMappedPgnFile&) = delete;
    CMappedPgnFile& operator=(const CMappedPgnFile&) = delete;

    // Valid while this object lives.
    std::string_view Bytes() const { return m_bytes; }

private:
    CMappedFile m_mapped;
    std::string m_read;
    std::string_view m_bytes;
};

} // namespace talvorn
