/*
 * Stores an evaluation in six bytes, keeping a mate score as a signed move count from which
 * reading rebuilds the score.
 */
#include "core/chess/EvalAnnotation.h"

#include "core/util/BinaryStream.h"

#include <algorithm>
#include <cstdint>

namespace talvorn {

std::unique_ptr<CAnnotation> CEvalAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CEvalAnnotation(*this));
}

void CEvalAnnotation::WritePayload(CFile& stream) const
{
    const bool mate = m_value.IsMate();
    const int first = mate ? m_value.GetMateMoves() : m_value.score;
    WriteRawU16(stream, static_cast<uint16_t>(first));
    WriteRawU16(stream, mate ? 1 : 0);
    WriteRawU16(stream, static_cast<uint16_t>(std::clamp(m_value.depth, INT16_MIN, INT16_MAX)));
}

void CEvalAnnotation::ReadPayload(int length, CFile& stream)
{
    // Too short for the three fields: the base class gets the whole payload and the value stays
    // unchanged.
    if (length < 6) {
        CAnnotation::ReadPayload(length, stream);
        return;
    }
    // The cast restores the sign: a count of -3 is stored as 0xFFFD.
    const int first = static_cast<int16_t>(ReadRawU16(stream));
    const int flag = static_cast<int16_t>(ReadRawU16(stream));
    const int depth = static_cast<int16_t>(ReadRawU16(stream));
    if (flag == 1)
        m_value.SetMateMoves(first, depth);
    else
        m_value.Assign(first, depth, {});
    // Bytes beyond the six go to the base class.
    CAnnotation::ReadPayload(length - 6, stream);
}

} // namespace talvorn
