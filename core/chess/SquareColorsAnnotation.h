#pragma once
// Coloured squares, stored as two bytes per item: colour identifier + 1 and
// square + 1.

#include "core/chess/Annotation.h"
#include "core/chess/ColourCodes.h"

#include <cstdint>
#include <vector>

namespace talvorn {

class CSquareColorsAnnotation : public CValueAnnotation<std::vector<ColouredSquare>> {
public:
    CSquareColorsAnnotation() : CValueAnnotation(AnnotationColouredSquares) { }

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override;
    void WritePayload(CFile& stream) const override;

    // All 64 entries 0, then each item's colour value at its square in list
    // order (a later item wins); items off the board are ignored.
    void FillColourMap(uint32_t colours[64]) const;
};

} // namespace talvorn
