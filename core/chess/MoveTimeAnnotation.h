#pragma once
// Time used for the move in milliseconds, stored as a big-endian packed time.

#include "core/chess/Annotation.h"

#include <cstdint>

class CMoveTimeAnnotation : public CValueAnnotation<int32_t> {
public:
    CMoveTimeAnnotation() : CValueAnnotation(AnnotationMoveTime, 0) {}

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override { return 4; }
    void WritePayload(CFile& stream) const override;
};
