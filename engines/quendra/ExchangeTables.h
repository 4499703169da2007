// Static exchange tables.
//
// ExchangeClass maps an attack signature plus x-ray weight (clamped to 3071)
// to a class: the cheapest four attackers of the square (pawns, minor pieces,
// rooks, queens; an x-ray adds to the queen count, so it is used last) and
// whether the king is among the attackers after them.
//
// ExchangeOutcome[defenderClass | attackerClass << 7] is, in units of 8, the
// value the side owning the attacked square keeps when the attacker starts
// exchanging on it: the owner loses max(0, pieceValue - 8 * outcome). Each side
// captures with its cheapest piece and stops when going on would lose; a king
// captures only when the other side has no attacker left. 255 means the square
// is not attacked.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace quendra {

inline constexpr int kExchangeIndexLimit = 3072;

struct ExchangeTableSet {
    uint8_t exchangeClass[kExchangeIndexLimit];
    uint8_t exchangeOutcome[128 * 128];
};

namespace exchange_detail {
struct AttackerList {
    int count = 0;
    int value[5] = {}; // in units of 8, cheapest first; a king is 255
};

inline constexpr int kKingMark = 255;

struct ClassCatalogue {
    int count = 0;
    int8_t id[3][5][5][5][2] = {}; // by pawns, minors, rooks, queens, king
    uint8_t members[128][5] = {};  // p, m, r, q, k of each class
};

constexpr ClassCatalogue BuildCatalogue()
{
    ClassCatalogue c{};
    for (int P = 0; P <= 2; ++P)
        for (int M = 0; M <= 4; ++M)
            for (int R = 0; R <= 4; ++R)
                for (int Q = 0; Q <= 4; ++Q)
                    for (int K = 0; K <= 1; ++K) {
                        if (P + M + R + Q + K > 4) {
                            c.id[P][M][R][Q][K] = -1;
                            continue;
                        }
                        c.id[P][M][R][Q][K] = static_cast<int8_t>(c.count);
                        uint8_t* m = c.members[c.count++];
                        m[0] = static_cast<uint8_t>(P);
                        m[1] = static_cast<uint8_t>(M);
                        m[2] = static_cast<uint8_t>(R);
                        m[3] = static_cast<uint8_t>(Q);
                        m[4] = static_cast<uint8_t>(K);
                    }
    return c;
}

inline constexpr ClassCatalogue kCatalogue = BuildCatalogue();
static_assert(kCatalogue.count <= 128, "exchange classes must fit in seven bits");

constexpr void DecodeIndex(int index, int& p, int& m, int& r, int& q, int& k)
{
    k = index & 1;
    q = (index >> 1) & 7;
    r = (index >> 4) & 3;
    int bishops = (index >> 6) & 3;
    int knights = (index >> 8) & 3;
    p = (index >> 10) & 3;
    m = bishops + knights;
    // Keep the cheapest four attackers, then the king when there is room.
    int room = 4;
    p = std::min(p, room);
    room -= p;
    m = std::min(m, room);
    room -= m;
    r = std::min(r, room);
    room -= r;
    q = std::min(q, room);
    room -= q;
    k = std::min(k, room);
}

constexpr AttackerList ListOfClass(int cls)
{
    AttackerList list;
    if (cls >= kCatalogue.count) return list;
    const uint8_t* m = kCatalogue.members[cls];
    for (int i = 0; i < m[0]; ++i)
        list.value[list.count++] = 16;
    for (int i = 0; i < m[1]; ++i)
        list.value[list.count++] = 52;
    for (int i = 0; i < m[2]; ++i)
        list.value[list.count++] = 80;
    for (int i = 0; i < m[3]; ++i)
        list.value[list.count++] = 156;
    if (m[4]) list.value[list.count++] = kKingMark;
    return list;
}

// Gain of the side holding list a (from position ai on) when it may capture a
// piece worth `victim` on the square, the other side holding b from bi on.
constexpr int Gain(const AttackerList& a, int ai, const AttackerList& b, int bi, int victim)
{
    if (ai >= a.count) return 0;
    int capturer = a.value[ai];
    if (capturer == kKingMark) {
        if (bi < b.count) return 0;
        return victim;
    }
    return std::max(0, victim - Gain(b, bi, a, ai + 1, capturer));
}

constexpr ExchangeTableSet BuildExchangeTables()
{
    ExchangeTableSet t{};
    for (int i = 0; i < kExchangeIndexLimit; ++i) {
        int p = 0, m = 0, r = 0, q = 0, k = 0;
        DecodeIndex(i, p, m, r, q, k);
        t.exchangeClass[i] = static_cast<uint8_t>(kCatalogue.id[p][m][r][q][k]);
    }
    for (int attacker = 0; attacker < 128; ++attacker) {
        AttackerList att = ListOfClass(attacker);
        for (int defender = 0; defender < 128; ++defender) {
            AttackerList def = ListOfClass(defender);
            int outcome = 255;
            if (att.count > 0 && !(att.value[0] == kKingMark && def.count > 0)) {
                // The attacker's first piece takes; the owner answers.
                outcome = Gain(def, 0, att, 1, att.value[0] == kKingMark ? 156 : att.value[0]);
            }
            t.exchangeOutcome[defender | attacker << 7] = static_cast<uint8_t>(outcome);
        }
    }
    return t;
}
} // namespace exchange_detail

extern const ExchangeTableSet kExchangeTables;

// Class of a signature plus x-ray weight; sums beyond the table (many
// promoted pieces on one square) are clamped to its last entry.
// The class is unsigned so that the outcome index built from two of them
// needs no sign extension before the table load.
inline unsigned ExchangeClassOf(unsigned signaturePlusXray)
{
    return kExchangeTables
        .exchangeClass[signaturePlusXray < kExchangeIndexLimit ? signaturePlusXray : kExchangeIndexLimit - 1];
}

// Value (in engine units) the owner of a square keeps against the attackers.
inline int ExchangeOutcomeValue(unsigned defenders, unsigned attackers)
{
    return 8 * kExchangeTables.exchangeOutcome[ExchangeClassOf(defenders) | ExchangeClassOf(attackers) << 7];
}

} // namespace quendra
