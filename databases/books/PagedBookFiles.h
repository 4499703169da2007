#pragma once
// The three files of a tree-format book. Each reads its header when it is
// opened and answers reads that stay inside the file: a read that would pass
// the file's end answers "no" instead of yielding zero bytes, so a damaged or
// cut file ends a lookup as "not in the book".

#include "platform/File.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

struct PagedFieldDescriptor {
    uint16_t m_kind = 0;
    uint16_t m_size = 0; // kPagedVariableField for a field with its own length byte
};

// One of the three files: opened read-only, its header read at once.
class CPagedBookFile {
public:
    virtual ~CPagedBookFile() = default;
    // Throws CFileException when the file cannot be opened; false when its
    // header cannot be read or describes nothing usable.
    bool Open(const std::wstring& path);
    bool Open(std::unique_ptr<CFile> file);
    std::wstring GetPath() const { return m_file ? m_file->GetFilePath() : std::wstring(); }

protected:
    virtual bool ReadHeader() = 0;
    // Reads count bytes at offset; false when they are not all in the file.
    bool ReadAt(uint64_t offset, void* buffer, size_t count);

private:
    std::unique_ptr<CFile> m_file;
    uint64_t m_length = 0;
};

// "vtg": header words, field descriptors and the pages.
class CBookPageFile : public CPagedBookFile {
public:
    uint16_t GetHeaderWord(int index) const { return m_words[index]; }
    uint32_t GetPageOffset() const { return m_words[1]; }
    uint32_t GetPageSize() const { return m_words[5]; }
    const std::vector<PagedFieldDescriptor>& GetDescriptors() const { return m_descriptors; }
    // Reads page `page` into buffer (GetPageSize bytes); false when the page
    // is not wholly in the file.
    bool ReadPage(uint32_t page, uint8_t* buffer);

private:
    bool ReadHeader() override;

    uint16_t m_words[8] = {};
    std::vector<PagedFieldDescriptor> m_descriptors;
};

// "vto": the page number of each slot.
class CBookPageIndexFile : public CPagedBookFile {
public:
    // False when the slot lies outside the file's slot array.
    bool GetPage(uint32_t slot, uint32_t& page);

private:
    bool ReadHeader() override;

    uint16_t m_arrayOffset = 0;
    uint32_t m_firstSlot = 0;
};

// "vtb": the slot bounds and the bitmap of overflowed slots.
class CBookSlotMapFile : public CPagedBookFile {
public:
    uint32_t GetLowerBound() const { return m_lower; }
    uint32_t GetUpperBound() const { return m_upper; }
    // False when the slot's bit lies outside the file.
    bool IsOverflowed(uint32_t slot, bool& overflowed);

private:
    bool ReadHeader() override;

    uint16_t m_bitmapOffset = 0;
    uint32_t m_lower = 0;
    uint32_t m_upper = 0;
};

} // namespace talvorn
