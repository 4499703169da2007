/*
 * Derives the protocol's tables from one fixed seed, once, and shares them read-only. The tables
 * take their values from a single generator state in turn, so adding, removing or reordering a
 * draw changes what is built after it.
 */
#include "databases/online/ProtocolTables.h"

#include <algorithm>
#include <numeric>

#include "engines/common/SplitMix64.h"

namespace talvorn {

uint64_t NextProtocolTableValue(uint64_t& state) { return engine_common::SplitMix64Step(state); }

namespace {

// Fisher-Yates with the generator; the order of draws defines the tables.
std::array<uint8_t, 256> ShuffledBytes(uint64_t& state)
{
    std::array<uint8_t, 256> bytes;
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    // Step i swaps with one of the positions 0 to i, so the result stays a permutation of the 256
    // byte values.
    for (int i = 255; i > 0; --i)
        std::swap(bytes[i], bytes[NextProtocolTableValue(state) % static_cast<uint64_t>(i + 1)]);
    return bytes;
}

CProtocolTables MakeTables()
{
    CProtocolTables tables{};
    uint64_t state = kProtocolTableSeed;
    for (int t = 0; t < CProtocolTables::kSubstitutionCount; ++t) {
        tables.m_substitution[t] = ShuffledBytes(state);
        // If the substitution maps 7 to 200, the inverse maps 200 back to 7.
        for (int b = 0; b < 256; ++b)
            tables.m_inverse[t][tables.m_substitution[t][b]] = static_cast<uint8_t>(b);
    }
    std::array<uint8_t, 4> order = {0, 1, 2, 3};
    // The orders come in ascending sequence: 0123, 0132, 0213 and so on.
    for (auto& entry : tables.m_wordOrders) {
        entry = order;
        std::next_permutation(order.begin(), order.end());
    }
    tables.m_checkTable = ShuffledBytes(state);
    tables.m_nameBytes = ShuffledBytes(state);
    const uint64_t mixing = NextProtocolTableValue(state);
    // The remainder is 0 to 6, so the rotation is 1 to 7 and never zero.
    tables.m_checkRotation = static_cast<uint8_t>(1 + mixing % 7);
    tables.m_checkXorIn = static_cast<uint8_t>(mixing >> 8);
    tables.m_checkXorOut = static_cast<uint8_t>(mixing >> 16);
    tables.m_seedConstant = static_cast<uint32_t>(mixing >> 32);
    return tables;
}

} // namespace

const CProtocolTables& ProtocolTables()
{
    // Built on the first call; the language makes this initialisation happen once even with
    // several threads.
    static const CProtocolTables tables = MakeTables();
    return tables;
}

} // namespace talvorn
