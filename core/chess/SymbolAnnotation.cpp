/*
 * Keeps up to one assessment code in each of three slots, with 0 marking an empty slot, and moves
 * those codes to and from the stored record. Reading a record goes through SetSymbol, which
 * overwrites a slot, while AddSymbol puts a code whose slot is taken into m_more. The payload
 * carries the slots alone, so m_more and m_order are lost when a record is written and read back.
 */
#include "core/chess/SymbolAnnotation.h"

#include "core/util/BinaryStream.h"

#include <algorithm>
#include <vector>

namespace talvorn {

int SymbolSlotOf(int code)
{
    if (code >= 140 && code <= 145) return SymbolSlotPrefix;
    if ((code >= 0 && code <= 9) || code == 22 || code == 23) return SymbolSlotMove;
    return SymbolSlotPosition;
}

std::unique_ptr<CAnnotation> CSymbolAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CSymbolAnnotation(*this));
}

void CSymbolAnnotation::SetSymbol(int code)
{
    m_value[static_cast<size_t>(SymbolSlotOf(code))] = static_cast<uint8_t>(code);
}

void CSymbolAnnotation::AddSymbol(int code)
{
    uint8_t& slot = m_value[static_cast<size_t>(SymbolSlotOf(code))];
    if (slot == 0)
        slot = static_cast<uint8_t>(code);
    else
        m_more.push_back(static_cast<uint8_t>(code));
    m_order.push_back(static_cast<uint8_t>(code));
}

std::vector<uint8_t> CSymbolAnnotation::CodesInTextOrder() const
{
    std::vector<uint8_t> codes;
    for (uint8_t code : m_value)
        if (code != 0) codes.push_back(code);
    codes.insert(codes.end(), m_more.begin(), m_more.end());
    // SetSymbol leaves m_order alone, so that order counts only while it lists the same codes.
    // AddSymbol(3) and AddSymbol(22) give 3, 22; a later SetSymbol(1) makes the codes 1, 22, the
    // check fails and the slot order is returned.
    if (m_order.size() == codes.size() && std::is_permutation(m_order.begin(), m_order.end(), codes.begin()))
        return m_order;
    return codes;
}

bool CSymbolAnnotation::HasSymbols() const
{
    return std::any_of(m_value.begin(), m_value.end(), [](uint8_t code) { return code != 0; }) || !m_more.empty();
}

int CSymbolAnnotation::GetPayloadSize() const
{
    return static_cast<int>(std::count_if(m_value.begin(), m_value.end(), [](uint8_t code) { return code != 0; }));
}

void CSymbolAnnotation::WritePayload(CFile& stream) const
{
    for (uint8_t code : m_value)
        if (code != 0) stream.Write(&code, 1);
}

void CSymbolAnnotation::ReadPayload(int length, CFile& stream)
{
    if (length <= 0) return;
    std::vector<uint8_t> codes(static_cast<size_t>(length));
    codes.resize(ReadExact(stream, codes.data(), codes.size()));
    // Of two codes for the same slot the later one stays: 3 followed by 22 leaves 22.
    for (uint8_t code : codes)
        SetSymbol(code);
}

} // namespace talvorn
