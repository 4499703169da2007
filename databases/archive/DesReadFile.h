#pragma once
// A read-only file whose contents are enciphered with single DES in ECB mode,
// every 8-byte block on its own from offset 0: reads and seeks deliver the
// deciphered bytes. Only seeks from the start are supported.

#include "databases/archive/DesCipher.h"
#include "platform/File.h"

namespace talvorn {

class CDesReadFile : public CFile {
public:
    void SetKey(const DesKey& key) { m_cipher.SetKey(key); }

    void Open(const std::wstring& path, unsigned flags) override;
    // Delivers the bytes kept from the last deciphered block, then either one
    // more block (fewer than 8 bytes wanted) or the whole blocks that fit;
    // may deliver fewer bytes than asked for. A last block cut short by the
    // end of the file is not delivered.
    size_t Read(void* buffer, size_t count) override;
    // From the start only (anything else raises the file exception): the
    // underlying file goes to the block holding the offset, and the rest of
    // that block is kept for the next read. Returns the block's position.
    uint64_t Seek(int64_t offset, SeekFrom from) override;
    uint64_t GetPosition() const override;
    void Write(const void* buffer, size_t count) override;
    void SetLength(uint64_t length) override;

private:
    CDesCipher m_cipher;
    uint8_t m_block[8] = {};
    size_t m_kept = 0; // bytes at the end of m_block not yet delivered
};

} // namespace talvorn
