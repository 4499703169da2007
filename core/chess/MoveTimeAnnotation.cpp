#include "core/chess/MoveTimeAnnotation.h"

#include "core/chess/PackedTime.h"
#include "core/util/BinaryStream.h"

std::unique_ptr<CAnnotation> CMoveTimeAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CMoveTimeAnnotation(*this));
}

void CMoveTimeAnnotation::WritePayload(CFile& stream) const
{
    WriteBigEndianU32(stream, MillisecondsToPackedTime(m_value));
}

void CMoveTimeAnnotation::ReadPayload(int length, CFile& stream)
{
    if (length < 4) {
        CAnnotation::ReadPayload(length, stream);
        return;
    }
    m_value = PackedTimeToMilliseconds(ReadBigEndianU32(stream));
    CAnnotation::ReadPayload(length - 4, stream);
}
