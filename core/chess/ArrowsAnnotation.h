#pragma once
// Coloured arrows, stored as three bytes per arrow: colour identifier + 1,
// from square + 1, to square + 1. The promotion byte is not stored.

#include "core/chess/Annotation.h"
#include "core/chess/ColourCodes.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class CArrowsAnnotation : public CValueAnnotation<std::vector<ArrowItem>> {
public:
    CArrowsAnnotation() : CValueAnnotation(AnnotationArrows) { }

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override;
    void WritePayload(CFile& stream) const override;

    // Copies the first min(n, count) arrows and their colour values; returns
    // the number copied.
    int GetArrows(ChessMove* moves, uint32_t* colours, int n) const;
    int GetArrowArrays(std::vector<ChessMove>& moves, std::vector<uint32_t>& colours) const;
};

} // namespace talvorn
