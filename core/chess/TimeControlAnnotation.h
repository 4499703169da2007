#pragma once
// A time control that takes effect at this move. Stored as three period
// records of 11 bytes: time and increment in centiseconds (signed 32-bit
// big-endian), moves (16-bit big-endian, 1000 for the rest of the game) and a
// period kind byte; unused records are fillers.

#include "core/chess/Annotation.h"
#include "core/chess/TimeControl.h"

namespace talvorn {

class CTimeControlAnnotation : public CValueAnnotation<CTimeControl> {
public:
    CTimeControlAnnotation() : CValueAnnotation(AnnotationTimeControl) { }

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override { return 33; }
    void WritePayload(CFile& stream) const override;

    CTimeControl GetTimeControl() const { return m_value; }
};

} // namespace talvorn
