#pragma once
// An archive container: one file carrying named entries in blocks of up to
// 61,440 decoded bytes. Little-endian header of four words (entry table
// offset, entry count, record size, format word); records of 149 bytes used
// (128-byte UTF-8 name padded with zeros, data offset, a word not used,
// decoded size, compressed flag, two words not used). The protected
// container holds the same bytes enciphered with DES under a key folded from
// a password.

#include "core/util/FileBase.h"
#include "databases/archive/DesReadFile.h"

#include <cstdint>
#include <string>

namespace talvorn {

constexpr size_t kArchiveRecordSize = 149;
constexpr size_t kArchiveNameSize = 128;

struct CArchiveHeader {
    uint16_t tableOffset = 0;
    uint16_t entryCount = 0;
    uint16_t recordSize = 0;
    uint16_t formatWord = 0;
};

struct CArchiveEntry {
    std::string name; // the stored bytes up to the first zero
    uint32_t offset = 0;
    uint32_t size = 0;
    bool compressed = false;
};

class CArchiveFile : public CFileBase {
public:
    // Reads the header from offset 0 (damage error when the file is shorter).
    void Load() override;

    const CArchiveHeader& GetHeader() const { return m_header; }
    int GetEntryCount() const { return m_header.entryCount; }
    // Entry i's record; the damage error when it lies beyond the file.
    CArchiveEntry ReadEntry(int index);
    // The name of entry i as text; empty for an index at or beyond the count.
    std::wstring GetEntryName(int index);
    // The length of the container's data.
    uint64_t GetDataLength() { return GetFile().GetLength(); }
    virtual bool IsProtected() const { return false; }

protected:
    void ReadHeader();

    CArchiveHeader m_header;
};

class CProtectedArchiveFile : public CArchiveFile {
public:
    void SetPassword(std::wstring_view password);
    // Reads the header through the deciphering file; implausible values mean
    // a wrong password (CKRZException, string 3122).
    void Load() override;
    void Close() override;
    bool IsProtected() const override { return true; }

private:
    CDesReadFile m_desFile;
};

} // namespace talvorn
