#pragma once
// The fixed tables and mixing constants of the online server protocol: the
// byte substitutions of packet scrambling and length framing, the check-byte
// table and mixing step, and the table that decodes the name bytes of online
// book statistics. Client and test server take them from here, so both sides
// always agree.
//
// Nothing here is a secret: the scrambling only keeps the protocol from being
// read by accident, it does not protect the data.
//
// The tables are made once by a fixed generator (see ProtocolTables.cpp) and
// never change: a server that speaks the protocol holds the same values.

#include <array>
#include <cstdint>

namespace talvorn {

struct CProtocolTables {
    static constexpr int kSubstitutionCount = 8;
    // Byte permutations and their inverses.
    std::array<std::array<uint8_t, 256>, kSubstitutionCount> m_substitution;
    std::array<std::array<uint8_t, 256>, kSubstitutionCount> m_inverse;
    // The 24 orders of four words, lexicographic: entry k gives, for each
    // output word, the input word it takes.
    std::array<std::array<uint8_t, 4>, 24> m_wordOrders;
    // Check byte: table[rotate(sum, rotation) ^ xorIn] ^ xorOut.
    std::array<uint8_t, 256> m_checkTable;
    uint8_t m_checkRotation;
    uint8_t m_checkXorIn;
    uint8_t m_checkXorOut;
    // Mixed into the seed word that carries the sequence number.
    uint32_t m_seedConstant;
    // Name byte b at index i of an online statistics record decodes to
    // (i + m_nameBytes[b]) mod 256.
    std::array<uint8_t, 256> m_nameBytes;
};

const CProtocolTables& ProtocolTables();

// The generator behind the tables: splitmix64 from the seed below. Exposed so
// a test can pin that the tables are what this generator makes.
inline constexpr uint64_t kProtocolTableSeed = 0x54616C766F726E31ull;
uint64_t NextProtocolTableValue(uint64_t& state);

} // namespace talvorn
