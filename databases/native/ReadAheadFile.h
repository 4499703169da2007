#pragma once
// A read-only file served from a window of its bytes held in memory: a read
// inside the window is a copy, one outside it reads a new window from there
// on. Reading many small records in file order (the games of a family, one
// after another) then costs one system call per window instead of a seek
// and a read per record. The length is the file's length when it was opened,
// so a reader of a file that grows meanwhile sees the file as it was.

#include "platform/File.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class CReadAheadFile : public CFile {
public:
    explicit CReadAheadFile(size_t windowBytes = size_t{1} << 20) : m_windowBytes(windowBytes) { }

    void Open(const std::wstring& path, unsigned flags) override;
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekFrom from) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_length; }
    void SetLength(uint64_t length) override;
    void Flush() override { }

private:
    // Reads the window that starts at offset.
    void Fill(uint64_t offset);

    size_t m_windowBytes;
    std::vector<uint8_t> m_window;
    uint64_t m_windowStart = 0;
    uint64_t m_position = 0;
    uint64_t m_length = 0;
};

} // namespace talvorn
