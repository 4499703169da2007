#pragma once
// The native database's sorted position index ("rb0"): a big-endian header
// (offset of the first record, an unused word, record count, key size K),
// then records of a zero-padded K-byte position key and a 32-bit value,
// sorted by key. A lookup bisects the file; nothing is loaded.

#include "databases/native/PositionIndexStamp.h"
#include "platform/Exception.h"
#include "platform/File.h"

#include <cstdint>
#include <optional>
#include <string>

namespace talvorn {

class CPosition;

class CPositionIndexFile {
public:
    // Opens the file read-only and reads its header; throws CFileException
    // when it cannot be opened.
    void Open(const std::wstring& path);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    std::wstring GetPath() const { return m_path; }

    // The value stored for the position's key, or -1 when it is not indexed.
    int32_t Find(const CPosition& position);

    uint32_t GetRecordCount() const { return m_recordCount; }
    uint32_t GetKeySize() const { return m_keySize; }
    // What the index covers, when this program wrote it (see
    // PositionIndexStamp.h).
    const std::optional<PositionIndexStamp>& GetStamp() const { return m_stamp; }
    int Descriptor() const { return m_file.Descriptor(); }

private:
    CFile m_file;
    std::wstring m_path;
    uint32_t m_firstOffset = 0;
    uint32_t m_unused = 0;
    uint32_t m_recordCount = 0; // records that lie inside the file
    uint32_t m_keySize = 0;
    std::optional<PositionIndexStamp> m_stamp;
};

} // namespace talvorn
