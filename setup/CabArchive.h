#pragma once
// Reading and writing CAB files (MSZIP compressed) with libgcab.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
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

// A CAB opened for reading: its entries with the sizes it declares for them,
// extracted on request. Extraction writes exactly the declared size of each
// entry, so the declared sizes bound what it writes.
class CCabReader {
public:
    CCabReader();
    ~CCabReader();
    CCabReader(const CCabReader&) = delete;
    CCabReader& operator=(const CCabReader&) = delete;

    // Reads the CAB's folder and file tables. Refuses files that are not
    // regular files and CABs that name an entry twice.
    bool Open(const std::string& path, std::string& error);

    // The entries with safe names (see IsSafeEntryName) and their declared
    // sizes; entries with other names are never extracted.
    const std::map<std::string, uint64_t>& Entries() const { return m_entries; }

    // Extracts the named entries, each of them in the CAB, into folder.
    bool Extract(const std::set<std::string>& names, const std::string& folder, std::string& error);

private:
    struct CState;
    std::unique_ptr<CState> m_state;
    std::string m_path;
    std::map<std::string, uint64_t> m_entries;
};

} // namespace talvorn
