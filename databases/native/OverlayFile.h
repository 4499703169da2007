#pragma once
// A file's contents with changes kept in memory over them: reads see the
// file as the changes leave it, and nothing is ever written to the file. A
// reader who may not write a database applies a writer's journal this way,
// so that it reads the games as the journal leaves them while the files
// stay as they are for a writer to finish.

#include "platform/File.h"

#include <cstdint>
#include <map>
#include <vector>

namespace talvorn {

class COverlayFile : public CFile {
public:
    // base must stay open as long as the overlay is used.
    explicit COverlayFile(CFile& base);

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekFrom from) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_length; }
    void SetLength(uint64_t length) override;
    void Flush() override { }
    void Close() override { }
    bool IsOpen() const override { return m_base.IsOpen(); }

private:
    CFile& m_base;
    // The base's bytes that still show: those below the shortest length
    // set (and the base's own).
    uint64_t m_baseShown;
    uint64_t m_length;
    uint64_t m_position = 0;
    // The bytes written, by offset; runs never overlap.
    std::map<uint64_t, std::vector<uint8_t>> m_runs;
};

} // namespace talvorn
