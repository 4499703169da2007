/*
 * Stores coloured arrows as three bytes each, for colour, origin and target, and hands them out as
 * parallel arrays. Every value is written plus one and read back minus one, so WritePayload and
 * ReadPayload must change together, and GetPayloadSize must match the bytes written.
 */
#include "core/chess/ArrowsAnnotation.h"

#include "core/util/BinaryStream.h"

#include <algorithm>

namespace talvorn {

std::unique_ptr<CAnnotation> CArrowsAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CArrowsAnnotation(*this));
}

int CArrowsAnnotation::GetPayloadSize() const
{
    // 21843 arrows fill the limit of 65529 bytes exactly. Anything larger reports one byte over
    // it, which Write refuses.
    const size_t size = 3 * m_value.size();
    return size > static_cast<size_t>(kMaxAnnotationPayloadLength) ? kMaxAnnotationPayloadLength + 1
                                                                   : static_cast<int>(size);
}

void CArrowsAnnotation::WritePayload(CFile& stream) const
{
    std::string bytes;
    bytes.reserve(3 * m_value.size());
    for (const ArrowItem& item : m_value) {
        bytes += static_cast<char>(item.colour + 1);
        bytes += static_cast<char>(item.move.from + 1);
        bytes += static_cast<char>(item.move.to + 1);
    }
    if (!bytes.empty()) stream.Write(bytes.data(), bytes.size());
}

void CArrowsAnnotation::ReadPayload(int length, CFile& stream)
{
    if (length <= 0) return;
    std::string bytes(static_cast<size_t>(length), '\0');
    // Cut to the bytes really read; the loop then ignores an incomplete last arrow, so 7 bytes
    // give two arrows.
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    for (size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        ArrowItem item;
        item.colour = static_cast<unsigned char>(bytes[i]) - 1;
        // The mask keeps squares within 0 to 63: a stored 1 gives 0, and 65 wraps to 0 as well.
        item.move.from = static_cast<int8_t>((static_cast<unsigned char>(bytes[i + 1]) - 1) & 63);
        item.move.to = static_cast<int8_t>((static_cast<unsigned char>(bytes[i + 2]) - 1) & 63);
        m_value.push_back(item);
    }
}

// Both arrays need room for n entries or the arrow count, whichever is smaller. A negative n
// copies nothing and returns 0.
int CArrowsAnnotation::GetArrows(ChessMove* moves, uint32_t* colours, int n) const
{
    const int count = std::min(n, static_cast<int>(m_value.size()));
    for (int i = 0; i < count; ++i) {
        moves[i] = m_value[static_cast<size_t>(i)].move;
        colours[i] = ColourValueOf(m_value[static_cast<size_t>(i)].colour);
    }
    return std::max(count, 0);
}

int CArrowsAnnotation::GetArrowArrays(std::vector<ChessMove>& moves, std::vector<uint32_t>& colours) const
{
    moves.resize(m_value.size());
    colours.resize(m_value.size());
    return GetArrows(moves.data(), colours.data(), static_cast<int>(m_value.size()));
}

} // namespace talvorn
