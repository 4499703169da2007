#pragma once
// Up to three assessment symbol codes in the slots prefix, move and position.
// Stored as the non-zero codes in slot order, one byte each.

#include "core/chess/Annotation.h"

#include <array>
#include <cstdint>

namespace talvorn {

enum SymbolSlot : int { SymbolSlotPrefix = 0, SymbolSlotMove = 1, SymbolSlotPosition = 2 };

using SymbolCodes = std::array<uint8_t, 3>;

// Prefix slot for 140-145, move slot for 0-9, 22 and 23, position slot otherwise.
int SymbolSlotOf(int code);

class CSymbolAnnotation : public CValueAnnotation<SymbolCodes> {
public:
    CSymbolAnnotation() : CValueAnnotation(AnnotationSymbols, SymbolCodes{}) { }

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override;
    void WritePayload(CFile& stream) const override;

    // Stores the code in the slot it selects.
    void SetSymbol(int code);
    bool HasSymbols() const;
};

} // namespace talvorn
