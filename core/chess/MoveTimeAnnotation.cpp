#include "core/chess/MoveTimeAnnotation.h"

#include "core/chess/PackedTime.h"
#include "core/util/BinaryStream.h"

#include <algorithm>

namespace talvorn {

namespace {

// The packed form's hours are a signed byte: beyond 127 hours, or below
// zero, a time would wrap into another one. Times are kept inside the range
// both on writing and on reading, so what is read writes back unchanged.
int32_t ClampStoredMoveTime(int32_t milliseconds)
{
    return std::clamp(milliseconds, 0, CMoveTimeAnnotation::kMaxStoredMilliseconds);
}

} // namespace

std::unique_ptr<CAnnotation> CMoveTimeAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CMoveTimeAnnotation(*this));
}

std::unique_ptr<CAnnotation> CClockTimeAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CClockTimeAnnotation(*this));
}

void CMoveTimeAnnotation::WritePayload(CFile& stream) const
{
    WriteBigEndianU32(stream, MillisecondsToPackedTime(ClampStoredMoveTime(m_value)));
}

void CMoveTimeAnnotation::ReadPayload(int length, CFile& stream)
{
    if (length < 4) {
        CAnnotation::ReadPayload(length, stream);
        return;
    }
    m_value = ClampStoredMoveTime(PackedTimeToMilliseconds(ReadBigEndianU32(stream)));
    CAnnotation::ReadPayload(length - 4, stream);
}

} // namespace talvorn
