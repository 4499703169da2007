#pragma once
// An engine evaluation with depth. Stored as three little-endian 16-bit
// fields: the score, or the number of moves of a mate score; 1 when the first
// field is a move count, else 0; the depth. The text is not stored.

#include "core/chess/Annotation.h"
#include "core/chess/EvalValue.h"

namespace talvorn {

class CEvalAnnotation : public CValueAnnotation<EvalValue> {
public:
    CEvalAnnotation() : CValueAnnotation(AnnotationEval, EvalValue{}) { }

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override { return 6; }
    void WritePayload(CFile& stream) const override;
};

} // namespace talvorn
