/*
 * Reads the header and entry records of a container, assembling numbers byte by byte so that the
 * machine's byte order doesn't matter. Load has to run first, since ReadEntry finds records
 * through the header it fills. The protected variant swaps the file behind m_pFile for a
 * deciphering one, and the same reading code then serves both.
 */
#include "databases/archive/ArchiveFile.h"

#include "core/util/BinaryStream.h"
#include "core/util/PathHelpers.h"
#include "databases/archive/ArchiveDamage.h"
#include "platform/Utf8.h"

#include <cstring>

namespace talvorn {

namespace {

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Long(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

// Limits a protected container's deciphered header keeps.
constexpr unsigned kMaxProtectedTableOffset = 256;
constexpr unsigned kMaxProtectedEntries = 1000;
constexpr unsigned kMaxProtectedRecordSize = 256;
constexpr unsigned kMaxProtectedFormatWord = 10;

} // namespace

void CArchiveFile::Load() { ReadHeader(); }

void CArchiveFile::ReadHeader()
{
    uint8_t bytes[8];
    CFile& file = GetFile();
    file.Seek(0, SeekFrom::Begin);
    if (ReadExact(file, bytes, sizeof bytes) != sizeof bytes) ThrowArchiveDamaged(L"header cut short");
    m_header.tableOffset = Word(bytes);
    m_header.entryCount = Word(bytes + 2);
    m_header.recordSize = Word(bytes + 4);
    m_header.formatWord = Word(bytes + 6);
}

CArchiveEntry CArchiveFile::ReadEntry(int index)
{
    uint8_t record[kArchiveRecordSize];
    CFile& file = GetFile();
    // Steps by the header's record size but reads 149 bytes, so longer records work too. Index 2
    // with offset 8 and size 149 lies at 306. The index is not compared with the count here.
    const uint64_t at = m_header.tableOffset + static_cast<uint64_t>(index) * m_header.recordSize;
    file.Seek(static_cast<int64_t>(at), SeekFrom::Begin);
    if (ReadExact(file, record, sizeof record) != sizeof record) ThrowArchiveDamaged(L"entry record beyond the file");
    CArchiveEntry entry;
    // A name that fills all 128 bytes has no zero, and the field's size then ends it.
    const void* zero = std::memchr(record, 0, kArchiveNameSize);
    const size_t nameLength = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - record) : kArchiveNameSize;
    entry.name.assign(reinterpret_cast<const char*>(record), nameLength);
    entry.offset = Long(record + 128);
    entry.size = Long(record + 136);
    entry.compressed = record[140] != 0;
    return entry;
}

std::wstring CArchiveFile::GetEntryName(int index)
{
    if (index < 0 || index >= GetEntryCount()) return {};
    return Utf8ToWide(ReadEntry(index).name);
}

void CProtectedArchiveFile::SetPassword(std::wstring_view password)
{
    m_desFile.SetKey(FoldPasswordToDesKey(password));
}

void CProtectedArchiveFile::Load()
{
    m_file.Close();
    m_desFile.Open(NativePath(m_path), CFile::modeRead | CFile::shareDenyWrite);
    m_pFile = &m_desFile;
    ReadHeader();
    // DES can't tell a wrong key: it yields other bytes, which fail here unless all four words
    // happen to be small.
    if (m_header.tableOffset > kMaxProtectedTableOffset || m_header.entryCount > kMaxProtectedEntries ||
        m_header.recordSize > kMaxProtectedRecordSize || m_header.formatWord > kMaxProtectedFormatWord)
        ThrowWrongPassword();
}

void CProtectedArchiveFile::Close()
{
    try {
        if (m_desFile.IsOpen()) m_desFile.Close();
    } catch (...) {
        // Nothing to repair for a read-only file.
    }
    // Undoes the redirection made by Load before the base class closes.
    m_pFile = &m_file;
    CArchiveFile::Close();
}

} // namespace talvorn
