#pragma once
// A file object over a growable block of memory: the stream that records,
// tests and in-memory conversions read and write.

#include "platform/File.h"

#include <vector>

namespace talvorn {

class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) { }
    CMemFile(const void* bytes, size_t count);

    void Open(const std::wstring&, unsigned) override { }
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekFrom from) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_bytes.size(); }
    void SetLength(uint64_t length) override;
    void Flush() override { }
    void Close() override { }
    bool IsOpen() const override { return true; }

    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    std::vector<unsigned char> TakeBytes();

private:
    std::vector<unsigned char> m_bytes;
    uint64_t m_position = 0;
};

} // namespace talvorn
