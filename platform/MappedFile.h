#pragma once
// A read-only memory mapping of a whole file. The mapping lives from a
// successful Open until Close or destruction; an empty file opens as an
// empty view (there is nothing to map).

#include <cstddef>
#include <string>

namespace talvorn {

class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Maps the file read-only. False (and closed) when the file cannot be
    // opened, is not a regular file, or cannot be mapped; *error gets errno
    // (EISDIR for a folder, kErrorNotRegularFile for a device or FIFO).
    bool Open(const std::wstring& path, int* error = nullptr);
    void Close();

    bool IsOpen() const { return m_open; }
    const unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
    bool m_open = false;
};

} // namespace talvorn
