#pragma once
// Up to three assessment symbol codes in the slots prefix, move and position.
// Stored as the non-zero codes in slot order, one byte each. A game read from
// text may give a move more codes than the slots hold ($3 and $22 both
// belong in the move slot): those are kept beside the slots, and the text
// is written back in the order it was read while the codes are those read;
// the stored record holds the slots.

#include "core/chess/Annotation.h"

#include <array>
#include <cstdint>
#include <vector>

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
    // Stores the code in the slot it selects when that is free, else after
    // the slots' codes; remembers the order the codes came in.
    void AddSymbol(int code);
    bool HasSymbols() const;
    // Every code to write as text: in the order they came when they are
    // still the codes that came, else the slots' codes and then the others.
    std::vector<uint8_t> CodesInTextOrder() const;

    // The codes beyond the slots.
    std::vector<uint8_t> m_more;
    // The codes in the order AddSymbol received them.
    std::vector<uint8_t> m_order;
};

} // namespace talvorn
