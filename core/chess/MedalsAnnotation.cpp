/*
 * Clones the medal bits and moves them to and from a stream as four bytes.
 */
#include "core/chess/MedalsAnnotation.h"

#include "core/util/BinaryStream.h"

namespace talvorn {

std::unique_ptr<CAnnotation> CMedalsAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CMedalsAnnotation(*this));
}

void CMedalsAnnotation::WritePayload(CFile& stream) const { WriteBigEndianU32(stream, m_value); }

void CMedalsAnnotation::ReadPayload(int length, CFile& stream)
{
    // A payload too short for the value goes whole to the base class, and m_value keeps its
    // contents.
    if (length < 4) {
        CAnnotation::ReadPayload(length, stream);
        return;
    }
    m_value = ReadBigEndianU32(stream);
    CAnnotation::ReadPayload(length - 4, stream);
}

} // namespace talvorn
