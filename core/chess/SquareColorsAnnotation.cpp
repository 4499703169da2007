/*
 * Keeps a list of coloured squares, stores it as byte pairs and spreads it over a 64-entry colour
 * map. ReadPayload undoes the offset of one that WritePayload adds to both bytes, and appends to
 * the list without clearing it.
 */
#include "core/chess/SquareColorsAnnotation.h"

#include "core/util/BinaryStream.h"

namespace talvorn {

std::unique_ptr<CAnnotation> CSquareColorsAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CSquareColorsAnnotation(*this));
}

int CSquareColorsAnnotation::GetPayloadSize() const
{
    // An oversized list reports one more than the limit, so the caller can still tell it is too
    // long and the cast to int cannot overflow.
    const size_t size = 2 * m_value.size();
    return size > static_cast<size_t>(kMaxAnnotationPayloadLength) ? kMaxAnnotationPayloadLength + 1
                                                                   : static_cast<int>(size);
}

void CSquareColorsAnnotation::WritePayload(CFile& stream) const
{
    std::string bytes;
    bytes.reserve(2 * m_value.size());
    for (const ColouredSquare& item : m_value) {
        bytes += static_cast<char>(item.colour + 1);
        bytes += static_cast<char>(item.square + 1);
    }
    if (!bytes.empty()) stream.Write(bytes.data(), bytes.size());
}

void CSquareColorsAnnotation::ReadPayload(int length, CFile& stream)
{
    if (length <= 0) return;
    std::string bytes(static_cast<size_t>(length), '\0');
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    // An odd last byte is ignored: five bytes give two items.
    for (size_t i = 0; i + 2 <= bytes.size(); i += 2) {
        const int colour = static_cast<unsigned char>(bytes[i]) - 1;
        // The mask keeps the square within 0 to 63: byte 64 gives 63, byte 65 wraps to 0.
        const int square = (static_cast<unsigned char>(bytes[i + 1]) - 1) & 63;
        m_value.push_back({colour, square});
    }
}

void CSquareColorsAnnotation::FillColourMap(uint32_t colours[64]) const
{
    for (int i = 0; i < 64; ++i)
        colours[i] = 0;
    for (const ColouredSquare& item : m_value)
        if (item.square >= 0 && item.square < 64) colours[item.square] = ColourValueOf(item.colour);
}

} // namespace talvorn
