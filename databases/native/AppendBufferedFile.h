#pragma once
// A file whose writes at its end are gathered in memory and written in large
// runs, with its length and position kept here rather than asked of the
// system: bulk appends to the large files of the native database (game data,
// annotations) then cost one system call per run instead of a seek, a length
// query and a write per game. Reads, writes that touch the gathered bytes and
// length changes write the run first, so the file reads as a plain one
// throughout; writes before the gathered bytes (file headers) go straight to
// the file.

#include "platform/File.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class CAppendBufferedFile : public CFile {
public:
    // file must stay open as long as this is used.
    explicit CAppendBufferedFile(CFile& file, size_t runBytes = size_t{1} << 20);

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekFrom from) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_length; }
    void SetLength(uint64_t length) override;
    // Writes the gathered bytes and flushes the file.
    void Flush() override;
    void Close() override { }
    bool IsOpen() const override { return m_file.IsOpen(); }

    // Writes the gathered bytes.
    void WritePending();

private:
    void WriteAt(uint64_t position, const void* buffer, size_t count);

    CFile& m_file;
    size_t m_runBytes;
    uint64_t m_position;
    uint64_t m_length;
    uint64_t m_filePosition;        // where the file's own position stands
    std::vector<uint8_t> m_pending; // the bytes from m_length - m_pending.size() on
};

} // namespace talvorn
