#pragma once
// Time used for the move in milliseconds, stored as a big-endian packed time
// (centiseconds, from 0 to 127:59:59.99; times outside are stored as the
// nearest end of that range). The clock reading after the move (the time the
// mover has left) is stored in the same form under a type of its own.

#include "core/chess/Annotation.h"

#include <cstdint>

namespace talvorn {

class CMoveTimeAnnotation : public CValueAnnotation<int32_t> {
public:
    static constexpr int32_t kMaxStoredMilliseconds = ((127 * 60 + 59) * 60 + 59) * 1000 + 990;

    CMoveTimeAnnotation() : CValueAnnotation(AnnotationMoveTime, 0) { }

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override { return 4; }
    void WritePayload(CFile& stream) const override;

protected:
    explicit CMoveTimeAnnotation(int type) : CValueAnnotation(type, 0) { }
};

class CClockTimeAnnotation : public CMoveTimeAnnotation {
public:
    CClockTimeAnnotation() : CMoveTimeAnnotation(AnnotationClockTime) { }

    std::unique_ptr<CAnnotation> Clone() const override;
};

} // namespace talvorn
