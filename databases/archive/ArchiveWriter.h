#pragma once
// Writes archive containers: tests, fuzz seeds and benchmarks make their
// containers with it. Each entry is stored plainly or compressed by one of
// the four methods (0 none, 1 LZ, 2 Huffman, 3 LZ then Huffman); a block
// whose encoding would not fit the format's limits falls back to method 0.
// The protected form enciphers the whole container with DES.

#include "databases/archive/DesCipher.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

using ArchiveBytes = std::vector<uint8_t>;

// The LZ stage's encoding of data: literals, runs and copies (never longer
// than their distance).
ArchiveBytes EncodeArchiveLz(const uint8_t* data, size_t length);
// The Huffman stage's encoding: output length, the code table, the codes.
ArchiveBytes EncodeArchiveHuffman(const uint8_t* data, size_t length);

class CArchiveWriter {
public:
    static constexpr int kStored = -1;

    // method: kStored, or 0-3 for a compressed entry.
    void AddEntry(std::string name, ArchiveBytes content, int method);
    // The container's bytes: header, entry table right after it, then the
    // entries' blocks.
    ArchiveBytes Build(uint16_t formatWord = 0) const;
    // The bytes enciphered under the password's key, padded with zeros to
    // whole blocks of 8.
    static ArchiveBytes Encipher(ArchiveBytes bytes, std::wstring_view password);

private:
    struct Entry {
        std::string name;
        ArchiveBytes content;
        int method;
    };
    std::vector<Entry> m_entries;
};

} // namespace talvorn
