#pragma once
// Most-recently-used texts (file names, searches), most recent first, and
// their settings form: a u32 count, then per entry a u16 byte length
// (counting a terminating zero) and the UTF-8 bytes, little-endian.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace talvorn {

class CRecentList {
public:
    explicit CRecentList(size_t maxCount) : m_maxCount(maxCount) { }

    // Moves an equal entry (or adds the text) to the front and keeps at most
    // the maximum count.
    void Add(const std::wstring& text);
    // Removes and returns the first entry; empty when there is none.
    std::wstring TakeFirst();

    const std::vector<std::wstring>& Entries() const { return m_entries; }
    std::vector<std::wstring>& Entries() { return m_entries; }
    size_t GetMaxCount() const { return m_maxCount; }

private:
    std::vector<std::wstring> m_entries;
    size_t m_maxCount;
};

// Replaces strings with the blob's entries. A count or length that reaches
// past the bytes ends the reading: the entries read so far are kept. False
// when the blob was damaged.
bool LoadStringListFromBlob(std::span<const unsigned char> blob, std::vector<std::wstring>& strings);
std::vector<unsigned char> SaveStringListToBlob(const std::vector<std::wstring>& strings);

} // namespace talvorn
