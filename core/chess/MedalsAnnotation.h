#pragma once
// A set of medal bits (bit n is the n-th medal keyword), stored big-endian.

#include "core/chess/Annotation.h"

#include <cstdint>

namespace talvorn {

class CMedalsAnnotation : public CValueAnnotation<uint32_t> {
public:
    CMedalsAnnotation() : CValueAnnotation(AnnotationMedals, 0u) { }

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override { return 4; }
    void WritePayload(CFile& stream) const override;
};

} // namespace talvorn
