#pragma once
// A read-only stream over one resource's bytes. It is also a file object, so
// the binary readers read resources as they read files.
//
// A seek before the start is refused and keeps the position; a position past
// the end leaves nothing to read.

#include "platform/File.h"
#include "platform/Resource.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace talvorn {

class CResourceStream : public CFile {
public:
    enum Origin { originSet = 0, originCurrent = 1, originEnd = 2 };

    CResourceStream() = default;
    explicit CResourceStream(std::span<const unsigned char> bytes) { Attach(bytes); }

    // Finds (id, type) in the module, or through the chain without one.
    bool Open(const CResourceChain& chain, const CResourceModule* module, uint32_t id, std::string_view type);
    bool OpenToolBar(const CResourceChain& chain, uint32_t id);
    void Attach(std::span<const unsigned char> bytes);

    // Copies min(length, bytes left), advances, returns the count.
    size_t StreamRead(void* buffer, size_t length);
    // Origins 0, 1 and 2 as above; another origin keeps the position. False
    // (position kept) when the new position would lie before the start.
    bool StreamSeek(int64_t offset, int origin, uint64_t* newPosition = nullptr);
    uint64_t BytesLeft() const { return m_position >= m_bytes.size() ? 0 : m_bytes.size() - m_position; }
    std::span<const unsigned char> Bytes() const { return m_bytes; }

    void Open(const std::wstring&, unsigned) override { }
    size_t Read(void* buffer, size_t count) override { return StreamRead(buffer, count); }
    void Write(const void*, size_t) override;
    uint64_t Seek(int64_t offset, SeekFrom from) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_bytes.size(); }
    void SetLength(uint64_t) override;
    void Flush() override { }
    void Close() override
    {
        m_bytes = {};
        m_position = 0;
    }
    bool IsOpen() const override { return m_bytes.data() != nullptr; }

private:
    std::span<const unsigned char> m_bytes;
    uint64_t m_position = 0;
};

} // namespace talvorn
