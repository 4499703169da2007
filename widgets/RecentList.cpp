/*
 * Keeps a bounded list of texts, newest first, and converts string lists to and from a byte block.
 * Reading checks each length against the bytes left, and writing produces the layout that the
 * reader expects.
 */
#include "widgets/RecentList.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace talvorn {

void CRecentList::Add(const std::wstring& text)
{
    // The old copy is erased before the insertion, so adding a text again moves it and does not
    // push another entry out.
    if (const auto found = std::find(m_entries.begin(), m_entries.end(), text); found != m_entries.end())
        m_entries.erase(found);
    m_entries.insert(m_entries.begin(), text);
    if (m_entries.size() > m_maxCount) m_entries.resize(m_maxCount);
}

std::wstring CRecentList::TakeFirst()
{
    if (m_entries.empty()) return {};
    std::wstring first = std::move(m_entries.front());
    m_entries.erase(m_entries.begin());
    return first;
}

bool LoadStringListFromBlob(std::span<const unsigned char> blob, std::vector<std::wstring>& strings)
{
    strings.clear();
    // An empty blob is a valid empty list; one to three bytes cannot hold the count and are
    // reported as damage.
    if (blob.size() < 4) return blob.empty();
    const uint32_t count = blob[0] | blob[1] << 8 | blob[2] << 16 | static_cast<uint32_t>(blob[3]) << 24;
    size_t pos = 4;
    for (uint32_t i = 0; i < count; ++i) {
        // pos never passes the end of the blob, so the subtraction cannot wrap around.
        if (blob.size() - pos < 2) return false;
        const size_t length = blob[pos] | blob[pos + 1] << 8;
        pos += 2;
        if (blob.size() - pos < length) return false;
        std::string_view bytes(reinterpret_cast<const char*>(blob.data() + pos), length);
        if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
        // The text ends at the first zero byte, so entries stored with or without a terminator
        // read alike.
        bytes = bytes.substr(0, bytes.find('\0'));
        strings.push_back(Utf8ToWide(bytes));
        pos += length;
    }
    return true;
}

std::vector<unsigned char> SaveStringListToBlob(const std::vector<std::wstring>& strings)
{
    // Room for the count, which is filled in last because entries that are too long are left out
    // of it.
    std::vector<unsigned char> blob(4);
    uint32_t count = 0;
    for (const std::wstring& text : strings) {
        std::string bytes = WideToUtf8(text);
        // The length including the zero must fit 16 bits, so 65534 bytes of text is the most. "ab"
        // is written as 03 00 61 62 00.
        if (bytes.size() + 1 > 0xFFFF) continue;
        const size_t length = bytes.size() + 1;
        blob.push_back(static_cast<unsigned char>(length));
        blob.push_back(static_cast<unsigned char>(length >> 8));
        blob.insert(blob.end(), bytes.begin(), bytes.end());
        blob.push_back(0);
        ++count;
    }
    for (int i = 0; i < 4; ++i)
        blob[i] = static_cast<unsigned char>(count >> (8 * i));
    return blob;
}

} // namespace talvorn
