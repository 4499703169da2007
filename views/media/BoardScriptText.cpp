/*
 * Converts the texts of script events into bytes and back, in a six-bit form and in a form of ten
 * count digits with hex pairs. CScriptGatherer::OnEvent is the way in for events: pieces are
 * joined under its lock until the last one arrives, while any other type drops the joined text and
 * is decoded alone. The DecodeSixBit that returns a vector sizes it with SixBitCapacity and fills
 * it through the buffer overload, where CGroupWriter packs the groups. The two encoders produce
 * texts these decoders turn back into the same bytes.
 */
#include "views/media/BoardScriptText.h"

namespace talvorn::media {

namespace {

constexpr size_t kCountDigits = 10;

// The number of zero groups a digit stands for, else 0.
int ZeroRun(char16_t c)
{
    if (c == u'0') return 10;
    if (c >= u'1' && c <= u'9') return c - u'0';
    return 0;
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return 0;
}

// "0"-"9" are 0-9 and "A"-"Z" are 0-25, as lessons write them; else -1.
int PieceIndex(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'Z') return c - u'A';
    return -1;
}

// Six-bit groups into bytes, most significant bit first.
class CGroupWriter {
public:
    CGroupWriter(uint8_t* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) { }
    // At most 6 bits wait between calls, so one more group completes one byte at the most. Groups
    // 1 and 0 make the 12 bits 000001 000000: byte 4 is written and 4 bits stay. Bits still
    // waiting after the last group are not written, which discards the encoder's padding.
    bool Put(unsigned group)
    {
        m_bits = (m_bits << 6) | group;
        m_bitCount += 6;
        if (m_bitCount >= 8) {
            m_bitCount -= 8;
            if (m_written == m_capacity) return false;
            m_buffer[m_written++] = static_cast<uint8_t>(m_bits >> m_bitCount);
            m_bits &= (1u << m_bitCount) - 1;
        }
        return true;
    }
    size_t Written() const { return m_written; }

private:
    uint8_t* m_buffer;
    size_t m_capacity;
    size_t m_written = 0;
    unsigned m_bits = 0;
    int m_bitCount = 0;
};

std::optional<std::vector<uint8_t>> DecodeText(std::u16string_view type, std::u16string_view text)
{
    if (text.empty()) return std::nullopt;
    if (type == u"TEXT") {
        const int64_t count = HexCount(text);
        // Tested before the vector is made, so a huge count in the text cannot cause a huge
        // allocation. A count of 0 and the -1 of a malformed one are refused alike.
        if (count <= 0 || static_cast<uint64_t>(count) > kMaxScriptBytes) return std::nullopt;
        std::vector<uint8_t> bytes(static_cast<size_t>(count));
        DecodeHex(text, bytes.data(), bytes.size());
        return bytes;
    }
    if (type == u"GA" || type == u"GX") return DecodeSixBit(text);
    return std::nullopt;
}

} // namespace

size_t SixBitCapacity(std::u16string_view text)
{
    // Counts each digit itself as well as its run, so the result is generous: "A3" gives 2 + 3 =
    // 5, though it holds 4 groups.
    size_t capacity = text.size();
    for (char16_t c : text)
        capacity += static_cast<size_t>(ZeroRun(c));
    return capacity;
}

// Also returns -1 when the buffer is full. Bytes written before the failure stay in the buffer.
int64_t DecodeSixBit(std::u16string_view text, uint8_t* buffer, size_t capacity)
{
    CGroupWriter writer(buffer, capacity);
    for (char16_t c : text) {
        // Characters 63 to 126 stand for groups 0 to 63. The digits are 48 to 57, so a run can't
        // be mistaken for a group.
        if (c >= 63 && c <= 126) {
            if (!writer.Put(static_cast<unsigned>(c - 63))) return -1;
        } else if (const int run = ZeroRun(c); run > 0) {
            for (int i = 0; i < run; ++i)
                if (!writer.Put(0)) return -1;
        } else {
            return -1;
        }
    }
    return static_cast<int64_t>(writer.Written());
}

std::optional<std::vector<uint8_t>> DecodeSixBit(std::u16string_view text)
{
    const size_t capacity = SixBitCapacity(text);
    // Six bits a group: the bytes are at most three quarters of the groups.
    if (capacity / 4 * 3 > kMaxScriptBytes) return std::nullopt;
    // One byte for each possible group is more than enough, so the writer cannot run out of room
    // and a -1 can only mean a bad character. The surplus is cut off below.
    std::vector<uint8_t> bytes(capacity);
    const int64_t count = DecodeSixBit(text, bytes.data(), bytes.size());
    if (count < 0) return std::nullopt;
    bytes.resize(static_cast<size_t>(count));
    return bytes;
}

int64_t HexCount(std::u16string_view text)
{
    if (text.size() < kCountDigits) return -1;
    // Ten digits reach 9,999,999,999, which does not fit in 32 bits.
    int64_t value = 0;
    for (size_t i = 0; i < kCountDigits; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return -1;
        value = value * 10 + (text[i] - u'0');
    }
    return value;
}

void DecodeHex(std::u16string_view text, uint8_t* buffer, size_t count)
{
    // For "0000000002FF" and a count of 2 the pairs are "FF": the first byte becomes 255 and the
    // second, having no pair, 0. A single digit left at the end is not a pair either.
    const std::u16string_view pairs = text.size() > kCountDigits ? text.substr(kCountDigits) : std::u16string_view();
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 2 * i;
        buffer[i] =
            at + 1 < pairs.size() ? static_cast<uint8_t>(HexValue(pairs[at]) << 4 | HexValue(pairs[at + 1])) : 0;
    }
}

std::u16string EncodeSixBit(const std::vector<uint8_t>& bytes)
{
    std::vector<unsigned> groups;
    unsigned bits = 0;
    int bitCount = 0;
    for (uint8_t byte : bytes) {
        // Groups already taken are not cleared from bits; they shift out at the top, and the mask
        // with 63 below keeps them out of later groups.
        bits = (bits << 8) | byte;
        bitCount += 8;
        while (bitCount >= 6) {
            bitCount -= 6;
            groups.push_back((bits >> bitCount) & 63);
        }
    }
    // The last byte's spare bits fill a group of their own.
    if (bitCount > 0) groups.push_back((bits << (6 - bitCount)) & 63);
    std::u16string text;
    for (size_t i = 0; i < groups.size();) {
        size_t run = 0;
        // Stops at 10, the longest run one digit can name, so 23 zero groups become "003". A lone
        // zero group is written as "?", the character for 0.
        while (i + run < groups.size() && groups[i + run] == 0 && run < 10)
            ++run;
        if (run > 1) {
            text += run == 10 ? u'0' : static_cast<char16_t>(u'0' + run);
            i += run;
        } else {
            text += static_cast<char16_t>(63 + groups[i]);
            ++i;
        }
    }
    return text;
}

std::u16string EncodeHexText(const std::vector<uint8_t>& bytes)
{
    std::string count = std::to_string(bytes.size());
    // The min keeps the subtraction from wrapping round if the count ever had more than ten
    // digits.
    std::u16string text(kCountDigits - std::min(kCountDigits, count.size()), u'0');
    text.append(count.begin(), count.end());
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::optional<std::vector<uint8_t>> CScriptGatherer::OnEvent(std::u16string_view type, std::u16string_view text)
{
    std::lock_guard lock(m_mutex);
    const bool piece = !type.empty() && (type[0] == u'P' || type[0] == u'F');
    if (!piece) {
        ClearLocked();
        return DecodeText(type, text);
    }
    const int index = type.size() == 2 ? PieceIndex(type[1]) : -1;
    // A piece type without a valid index is ignored and leaves the pieces gathered so far in
    // place.
    if (index < 0) return std::nullopt;
    // Pieces must come in unbroken order from 0. After P0, a P2 drops everything, and F3 is then
    // refused too, since only index 0 can start again. A repeated P0 starts afresh.
    if (index != m_lastPiece + 1) {
        ClearLocked();
        if (index != 0) return std::nullopt;
    }
    m_gathered += text;
    m_lastPiece = index;
    if (type[0] == u'P') return std::nullopt;
    // An F piece completes the command, and F0 alone is a whole one. The pieces are cleared
    // whether or not the decoding succeeds.
    std::optional<std::vector<uint8_t>> bytes = m_gathered.empty() ? std::nullopt : DecodeSixBit(m_gathered);
    ClearLocked();
    return bytes;
}

void CScriptGatherer::Clear()
{
    std::lock_guard lock(m_mutex);
    ClearLocked();
}

// The caller must already hold m_mutex. OnEvent uses this and not Clear, because locking a
// std::mutex twice on one thread is not allowed.
void CScriptGatherer::ClearLocked()
{
    m_gathered.clear();
    m_lastPiece = -1;
}

} // namespace talvorn::media
