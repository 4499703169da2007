#pragma once
// A file held in memory as well as on disk: reads are served from memory,
// every write goes to both (write-through), so the file on disk always holds
// what a plain file would. It spares the seeks and reads of the small,
// often-read files of the native database (name trees, cross index, record
// headers) while games are stored. In write-back mode writes only mark
// their pages; Flush writes every run of marked pages, so the file on disk
// matches once the caller flushes. The marks take a bit per page, however
// many writes a bulk append makes.

#include "platform/MemFile.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class CMirroredFile : public CMemFile {
public:
    // Reads the whole file; file must stay open as long as the mirror is used.
    explicit CMirroredFile(CFile& file);

    void Write(const void* buffer, size_t count) override;
    void SetLength(uint64_t length) override;
    // Writes the marked ranges (write-back mode) and flushes the file.
    void Flush() override;
    bool IsOpen() const override { return m_file.IsOpen(); }

    // Switches write-back on or off; switching it off writes the marked ranges.
    void SetWriteBack(bool on);

private:
    void WriteThrough(uint64_t position, const void* buffer, size_t count);
    // Writes the marked ranges.
    void WritePending();

    CFile& m_file;
    uint64_t m_filePosition;
    bool m_writeBack = false;
    std::vector<bool> m_dirtyPages; // pages of kPageBytes written since the last flush
    bool m_anyDirty = false;
};

} // namespace talvorn
