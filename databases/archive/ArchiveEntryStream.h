#pragma once
// A read-only stream over one entry of a container: decodes the entry's
// blocks one after another as the reader asks for bytes. Each block is a
// 2-byte stored length L, a word not used and L bytes of data; every block
// decodes to 61,440 bytes except the last, which holds the rest of the entry.
// A block that decodes to another length, or data cut short by the end of the
// container, raises the damage error.

#include "databases/archive/ArchiveDecoder.h"
#include "databases/archive/ArchiveFile.h"

#include <vector>

namespace talvorn {

class CArchiveEntryStream : public CFile {
public:
    CArchiveEntryStream(CArchiveFile& container, const CArchiveEntry& entry);

    size_t Read(void* buffer, size_t count) override;
    // Only 0 from the start: back to the entry's first block. Anything else
    // raises the file exception.
    uint64_t Seek(int64_t offset, SeekFrom from) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_entry.size; }
    void Write(const void* buffer, size_t count) override;
    void SetLength(uint64_t length) override;
    void Flush() override { }
    void Close() override { }
    bool IsOpen() const override { return true; }

private:
    void ReadNextBlock();

    CArchiveFile& m_container;
    CArchiveEntry m_entry;
    std::vector<uint8_t> m_block;
    std::vector<uint8_t> m_input;
    size_t m_blockLength = 0;
    size_t m_readPosition = 0;
    uint64_t m_blocksLeft = 0;
    uint64_t m_position = 0;
    CArchiveDecoder m_decoder;
};

// The number of blocks an entry of `size` decoded bytes occupies.
uint64_t ArchiveBlockCount(uint64_t size);

} // namespace talvorn
