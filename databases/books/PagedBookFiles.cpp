#include "databases/books/PagedBookFiles.h"

#include "databases/books/PagedBookFormat.h"

namespace talvorn {

namespace {

uint16_t Word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Word32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

std::unique_ptr<CFile> OpenReadOnly(const std::wstring& path)
{
    auto file = std::make_unique<CFile>();
    file->Open(path, CFile::modeRead | CFile::shareDenyWrite);
    return file;
}

} // namespace

bool ReadFileRange(CFile& file, uint64_t length, uint64_t offset, void* buffer, size_t count)
{
    if (offset > length || count > length - offset) return false;
    file.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    return file.Read(buffer, count) == count;
}

bool CBookPageFile::Open(const std::wstring& path) { return Open(OpenReadOnly(path)); }

bool CBookPageFile::Open(std::unique_ptr<CFile> file)
{
    m_file = std::move(file);
    m_length = m_file->GetLength();
    return ReadHeader();
}

bool CBookPageFile::ReadHeader()
{
    uint8_t words[16];
    uint8_t count[2];
    if (!ReadFileRange(*m_file, m_length, 0, words, sizeof words) ||
        !ReadFileRange(*m_file, m_length, kPagedDescriptorCountOffset, count, sizeof count))
        return false;
    for (int i = 0; i < 8; ++i)
        m_words[i] = Word16(words + 2 * i);
    std::vector<uint8_t> descriptors(size_t{Word16(count)} * 4);
    if (!ReadFileRange(*m_file, m_length, kPagedDescriptorsOffset, descriptors.data(), descriptors.size()))
        return false;
    m_descriptors.clear();
    for (size_t i = 0; i < descriptors.size(); i += 4)
        m_descriptors.push_back({Word16(&descriptors[i]), Word16(&descriptors[i + 2])});
    return GetPageSize() >= kPagedPageHeaderSize;
}

bool CBookPageFile::ReadPage(uint32_t page, uint8_t* buffer)
{
    const uint64_t offset = GetPageOffset() + uint64_t{page} * GetPageSize();
    return ReadFileRange(*m_file, m_length, offset, buffer, GetPageSize());
}

bool CBookPageIndexFile::Open(const std::wstring& path) { return Open(OpenReadOnly(path)); }

bool CBookPageIndexFile::Open(std::unique_ptr<CFile> file)
{
    m_file = std::move(file);
    m_length = m_file->GetLength();
    return ReadHeader();
}

bool CBookPageIndexFile::ReadHeader()
{
    uint8_t header[16];
    if (!ReadFileRange(*m_file, m_length, 0, header, sizeof header)) return false;
    m_arrayOffset = Word16(header);
    m_firstSlot = Word32(header + 8);
    return true;
}

bool CBookPageIndexFile::GetPage(uint32_t slot, uint32_t& page)
{
    if (slot < m_firstSlot) return false;
    uint8_t bytes[4];
    if (!ReadFileRange(*m_file, m_length, m_arrayOffset + uint64_t{slot - m_firstSlot} * 4, bytes, 4)) return false;
    page = Word32(bytes);
    return true;
}

bool CBookSlotMapFile::Open(const std::wstring& path) { return Open(OpenReadOnly(path)); }

bool CBookSlotMapFile::Open(std::unique_ptr<CFile> file)
{
    m_file = std::move(file);
    m_length = m_file->GetLength();
    return ReadHeader();
}

bool CBookSlotMapFile::ReadHeader()
{
    uint8_t header[12];
    if (!ReadFileRange(*m_file, m_length, 0, header, sizeof header)) return false;
    m_bitmapOffset = Word16(header);
    m_lower = Word32(header + 4);
    m_upper = Word32(header + 8);
    return true;
}

bool CBookSlotMapFile::IsOverflowed(uint32_t slot, bool& overflowed)
{
    uint8_t byte = 0;
    if (!ReadFileRange(*m_file, m_length, m_bitmapOffset + uint64_t{slot / 8}, &byte, 1)) return false;
    overflowed = (byte >> (slot % 8)) & 1;
    return true;
}

} // namespace talvorn
