/*
 * Turns the raw bytes of a book's three files into header values, page numbers, pages and overflow
 * bits. Open keeps the file and its length, then lets the derived class decode its own header, and
 * the offsets saved there are what later lookups start from. Every read of file bytes goes through
 * ReadAt, so a lookup needs a completed Open first.
 */
#include "databases/books/PagedBookFiles.h"

#include "databases/books/PagedBookFormat.h"

namespace talvorn {

namespace {

uint16_t Word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Word32(const uint8_t* p)
{
    // Each byte is widened before the shift: as a plain int, a byte of 0x80 or more shifted by 24
    // would run into the sign bit.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

} // namespace

bool CPagedBookFile::Open(const std::wstring& path)
{
    auto file = std::make_unique<CFile>();
    file->Open(path, CFile::modeRead | CFile::shareDenyWrite);
    return Open(std::move(file));
}

bool CPagedBookFile::Open(std::unique_ptr<CFile> file)
{
    m_file = std::move(file);
    m_length = m_file->GetLength();
    return ReadHeader();
}

bool CPagedBookFile::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    // Subtracting instead of adding keeps a huge offset or count from wrapping round and passing
    // the check.
    if (offset > m_length || count > m_length - offset) return false;
    m_file->Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    return m_file->Read(buffer, count) == count;
}

bool CBookPageFile::ReadHeader()
{
    uint8_t words[16];
    uint8_t count[2];
    if (!ReadAt(0, words, sizeof words) || !ReadAt(kPagedDescriptorCountOffset, count, sizeof count)) return false;
    for (int i = 0; i < 8; ++i)
        m_words[i] = Word16(words + 2 * i);
    std::vector<uint8_t> descriptors(size_t{Word16(count)} * 4);
    if (!ReadAt(kPagedDescriptorsOffset, descriptors.data(), descriptors.size())) return false;
    m_descriptors.clear();
    for (size_t i = 0; i < descriptors.size(); i += 4)
        m_descriptors.push_back({Word16(&descriptors[i]), Word16(&descriptors[i + 2])});
    // A page too small for its own four-byte header makes the file unusable.
    return GetPageSize() >= kPagedPageHeaderSize;
}

bool CBookPageFile::ReadPage(uint32_t page, uint8_t* buffer)
{
    const uint64_t offset = GetPageOffset() + uint64_t{page} * GetPageSize();
    return ReadAt(offset, buffer, GetPageSize());
}

bool CBookPageIndexFile::ReadHeader()
{
    uint8_t header[16];
    if (!ReadAt(0, header, sizeof header)) return false;
    m_arrayOffset = Word16(header);
    m_firstSlot = Word32(header + 8);
    return true;
}

bool CBookPageIndexFile::GetPage(uint32_t slot, uint32_t& page)
{
    // Tested first because the unsigned subtraction below would wrap for a slot under the array's
    // start.
    if (slot < m_firstSlot) return false;
    uint8_t bytes[4];
    if (!ReadAt(m_arrayOffset + uint64_t{slot - m_firstSlot} * 4, bytes, 4)) return false;
    page = Word32(bytes);
    return true;
}

bool CBookSlotMapFile::ReadHeader()
{
    uint8_t header[12];
    if (!ReadAt(0, header, sizeof header)) return false;
    m_bitmapOffset = Word16(header);
    m_lower = Word32(header + 4);
    m_upper = Word32(header + 8);
    return true;
}

bool CBookSlotMapFile::IsOverflowed(uint32_t slot, bool& overflowed)
{
    uint8_t byte = 0;
    // The bitmap counts from slot 0, not from m_lower: slot 12 is bit 4 of byte 1.
    if (!ReadAt(m_bitmapOffset + uint64_t{slot / 8}, &byte, 1)) return false;
    overflowed = (byte >> (slot % 8)) & 1;
    return true;
}

} // namespace talvorn
