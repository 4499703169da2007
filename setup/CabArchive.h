#pragma once
// Reading and writing CAB files (MSZIP compressed) with libgcab.

#include <optional>
#include <string>
#include <vector>

namespace talvorn {

struct CCabEntry {
    std::string m_name;
    std::string m_sourcePath; // the file to pack, or
    std::string m_bytes;      // its contents when there is no file
};

// Writes the entries into one MSZIP folder of a new CAB at path.
bool WriteCabinet(const std::string& path, const std::vector<CCabEntry>& entries, std::string& error);

// Extracts the CAB into folder. Only entries with safe names (see
// IsSafeEntryName) are written; the names written are returned.
std::optional<std::vector<std::string>> ExtractCabinet(const std::string& path, const std::string& folder,
                                                       std::string& error);

} // namespace talvorn
