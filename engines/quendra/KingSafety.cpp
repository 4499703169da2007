// King safety: the endgame king's best safe square, or open files, the attack
// on the king's zone, contact and distant checks that would cover every
// flight square (mate threats marked on the search ply) and knight checks.
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/BitCounts.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/KingSafetyTables.h"
#include "engines/quendra/PawnShapeCache.h"
#include "engines/quendra/PawnTerms.h"

namespace quendra {

namespace {

constexpr int kKingAttackPenalty[28] = {0,   1,   3,   6,   10,  16,  25,  38,  57,  85,  113, 141, 169, 197,
                                        225, 256, 288, 320, 352, 384, 416, 448, 480, 512, 544, 576, 608, 640};
constexpr int kOccupantWeight[7] = {0, 0, 2, 2, 3, 4, 2};
constexpr int kZoneRowWeight[4][8] = {{6, 6, 6, 6, 6, 6, 6, 6},
                                      {4, 12, 8, 6, 6, 8, 12, 4},
                                      {10, 14, 10, 10, 10, 10, 14, 10},
                                      {14, 14, 14, 14, 14, 14, 14, 14}};
constexpr unsigned kQueenField = 0x000e, kRookField = 0x0030, kBishopField = 0x00c0, kKnightField = 0x0300;

// The zone is the eight squares around its centre, which never stands on the
// edge, in board order: the row below the centre, its two neighbours, the
// row above. Three rows of consecutive squares let the first pass read the
// zone's colours in three loads.
constexpr int kZoneOffsets[8] = {-9, -8, -7, -1, 1, 7, 8, 9};

// The zone weight of each square, read from the row weights seen from the
// nearer edge.
constexpr auto kZoneWeight = [] {
    std::array<uint8_t, 64> weights{};
    for (int square = 0; square < 64; ++square) {
        const int rank = RankOf(square);
        weights[square] = static_cast<uint8_t>(kZoneRowWeight[rank < 4 ? rank : 7 - rank][FileOf(square)]);
    }
    return weights;
}();

// Bit d set when the king's square has a neighbour in direction d.
constexpr auto kNeighbourDirections = [] {
    std::array<uint8_t, 64> directions{};
    for (int king = 0; king < 64; ++king)
        for (int d = 0; d < 8; ++d)
            if (kGeometry.step[d][king] != 255) directions[king] |= static_cast<uint8_t>(1u << d);
    return directions;
}();

// Bit d set when the king's square has at least two squares in direction d.
constexpr auto kTwoSquareDirections = [] {
    std::array<uint8_t, 64> directions{};
    for (int king = 0; king < 64; ++king)
        for (int d = 0; d < 8; ++d)
            if (kGeometry.step[d][king] != 255 && kGeometry.step[d][kGeometry.step[d][king]] != 255)
                directions[king] |= static_cast<uint8_t>(1u << d);
    return directions;
}();

// When the zone centre stands on the second rank from an edge: the first of
// the three squares two ranks further from that edge than the centre,
// otherwise 255.
constexpr auto kZoneFront = [] {
    std::array<uint8_t, 64> fronts{};
    for (int king = 0; king < 64; ++king) {
        const int file = FileOf(king) == 0 ? 1 : FileOf(king) == 7 ? 6 : FileOf(king);
        const int rank = RankOf(king) == 0 ? 1 : RankOf(king) == 7 ? 6 : RankOf(king);
        fronts[king] = rank == 6 ? static_cast<uint8_t>(MakeSquare(file - 1, 4))
            : rank == 1          ? static_cast<uint8_t>(MakeSquare(file - 1, 3))
                                 : 255;
    }
    return fronts;
}();

// One square of a king's zone, with what the scan needs of it that depends
// only on the king's square.
struct ZoneSquare {
    uint8_t square;
    uint8_t kingBit; // bit of the direction from the king, 0 when not next to it
    uint8_t weight;  // zone weight
    uint8_t colour;  // 2 on a dark square, 1 on a light one
};

// The zone's squares by the king's square, in the order of the offsets.
constexpr auto kKingZone = [] {
    std::array<std::array<ZoneSquare, 8>, 64> zones{};
    for (int king = 0; king < 64; ++king) {
        const int file = FileOf(king) == 0 ? 1 : FileOf(king) == 7 ? 6 : FileOf(king);
        const int rank = RankOf(king) == 0 ? 1 : RankOf(king) == 7 ? 6 : RankOf(king);
        const int z = MakeSquare(file, rank);
        for (int i = 0; i < 8; ++i) {
            const int t = z + kZoneOffsets[i];
            unsigned kingBit = 0;
            for (int d = 0; d < 8; ++d)
                if (kGeometry.step[d][king] == t) kingBit = 1u << d;
            zones[king][i] = {static_cast<uint8_t>(t), static_cast<uint8_t>(kingBit), kZoneWeight[t],
                              static_cast<uint8_t>(IsDark(t) ? 2 : 1)};
        }
    }
    return zones;
}();

// The zone squares are the eight neighbours of a centre off the edge, in
// the order of the offsets, and every neighbour of the king but the centre
// carries its king bit.
static_assert([] {
    for (int king = 0; king < 64; ++king) {
        const int centre = kKingZone[king][0].square + 9;
        if (FileOf(centre) == 0 || FileOf(centre) == 7 || RankOf(centre) == 0 || RankOf(centre) == 7) return false;
        unsigned kingBits = 0;
        for (int i = 0; i < 8; ++i) {
            if (kKingZone[king][i].square != centre + kZoneOffsets[i]) return false;
            kingBits |= kKingZone[king][i].kingBit;
        }
        for (int d = 0; d < 8; ++d)
            if (kGeometry.step[d][king] != 255 && kGeometry.step[d][king] != centre && !(kingBits >> d & 1))
                return false;
    }
    return true;
}());

// Each zone square next to the king carries the direction leading to it
// from the king.
constexpr bool KingBitsOfZonesAgree()
{
    for (int king = 0; king < 64; ++king)
        for (const ZoneSquare& square : kKingZone[king])
            for (int d = 0; d < 8; ++d)
                if ((square.kingBit >> d & 1) && kGeometry.step[d][king] != square.square) return false;
    return true;
}
static_assert(KingBitsOfZonesAgree());

// Bit i set when zone square i of the king's square is next to the king.
constexpr auto kZoneNextToKing = [] {
    std::array<uint8_t, 64> masks{};
    for (int king = 0; king < 64; ++king)
        for (int i = 0; i < 8; ++i)
            if (kKingZone[king][i].kingBit) masks[king] |= static_cast<uint8_t>(1u << i);
    return masks;
}();

// Byte i: the king bit of zone square i. The bits of different squares
// differ, so a byte sum over any of them is their union.
constexpr auto kZoneKingBits = [] {
    std::array<uint64_t, 64> bits{};
    for (int king = 0; king < 64; ++king)
        for (int i = 0; i < 8; ++i)
            bits[king] |= uint64_t{kKingZone[king][i].kingBit} << (8 * i);
    return bits;
}();

static_assert([] {
    for (int king = 0; king < 64; ++king) {
        unsigned seen = 0;
        for (const ZoneSquare& square : kKingZone[king]) {
            if (seen & square.kingBit) return false;
            seen |= square.kingBit;
        }
    }
    return true;
}());

// The squares a knight reaches from each square in two jumps: only a knight
// standing there attacks a square a knight's jump from the king.
constexpr auto kKnightTwoJumps = [] {
    std::array<uint64_t, 64> squares{};
    for (int king = 0; king < 64; ++king)
        for (const uint8_t* t = kGeometry.knightTargets[king]; *t != 255; ++t)
            for (const uint8_t* u = kGeometry.knightTargets[*t]; *u != 255; ++u)
                squares[king] |= uint64_t{1} << *u;
    return squares;
}();

// The entry's eight bytes as one word.
uint64_t FieldsOf(const AttackEntry& entry)
{
    uint64_t fields;
    static_assert(sizeof fields == sizeof entry);
    std::memcpy(&fields, &entry, sizeof fields);
    return fields;
}

// Eight consecutive bytes as one word, the first in the low byte.
uint64_t Load8(const uint8_t* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// True when no piece attacks the square, directly or by x-ray.
bool Unattacked(const AttackEntry& entry) { return FieldsOf(entry) == 0; }

// True when the signature and the attacker count are both zero: read as one
// word with the other fields masked off.
bool NoSignatureNorCount(const AttackEntry& entry)
{
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t kSignatureAndCount = 0xFFFFull << (8 * offsetof(AttackEntry, attackSignature)) |
        0xFFull << (8 * offsetof(AttackEntry, attackerCount));
    return (FieldsOf(entry) & kSignatureAndCount) == 0;
}

// Steps between two squares on one line.
int LineDistance(int from, int to)
{
    const int files = FileOf(from) > FileOf(to) ? FileOf(from) - FileOf(to) : FileOf(to) - FileOf(from);
    const int ranks = RankOf(from) > RankOf(to) ? RankOf(from) - RankOf(to) : RankOf(to) - RankOf(from);
    return files > ranks ? files : ranks;
}

// The pieces counted in a signature's fields: the king (bit 0), queens
// (bits 1-3), rooks (4-5), bishops (6-7), knights (8-9) and pawns (10-11).
constexpr int FieldSum(unsigned signature)
{
    return (signature & 1) + ((signature >> 1) & 7) + ((signature >> 4) & 3) + ((signature >> 6) & 3) +
        ((signature >> 8) & 3) + ((signature >> 10) & 3);
}

// The field sums of the low byte: king, queens, rooks and bishops.
constexpr auto kLowFieldSum = [] {
    std::array<uint8_t, 256> sums{};
    for (unsigned low = 0; low < 256; ++low)
        sums[low] = static_cast<uint8_t>(FieldSum(low));
    return sums;
}();

int PieceCountOf(unsigned signature)
{
    return kLowFieldSum[signature & 0xFFu] + ((signature >> 8) & 3) + ((signature >> 10) & 3);
}

static_assert([] {
    for (unsigned signature = 0; signature < 0x10000; ++signature)
        if (kLowFieldSum[signature & 0xFFu] + ((signature >> 8) & 3) + ((signature >> 10) & 3) !=
            static_cast<unsigned>(FieldSum(signature)))
            return false;
    return true;
}());

// Each of the eight low bits spread to a whole byte: bit i of the index sets
// byte i, so a mask of slots selects bytes of per-slot values.
constexpr auto kSlotBytes = [] {
    std::array<uint64_t, 256> bytes{};
    for (unsigned slots = 0; slots < 256; ++slots)
        for (int i = 0; i < 8; ++i)
            if (slots >> i & 1) bytes[slots] |= uint64_t{0xFF} << (8 * i);
    return bytes;
}();

// The sum of the bytes of a word whose byte sum stays below 256.
constexpr int ByteSum(uint64_t bytes) { return static_cast<int>((bytes * 0x0101010101010101ull) >> 56); }

static_assert([] {
    for (unsigned slots = 0; slots < 256; ++slots)
        if (ByteSum(kSlotBytes[slots] & 0x0404040404040404ull) != 4 * __builtin_popcount(slots)) return false;
    return true;
}());

// Bit i set when byte i of a word of colour bytes (each 0-2) equals the
// colour: a byte differs when either low bit of its difference is set, and a
// multiplication gathers the eight byte flags into one byte.
constexpr unsigned BytesEqualTo(uint64_t colourBytes, int colour)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t difference = colourBytes ^ (kOnes * static_cast<uint64_t>(colour));
    const uint64_t equal = ~(difference | difference >> 1) & kOnes;
    return static_cast<unsigned>((equal * 0x0102040810204080ull) >> 56);
}

static_assert([] {
    for (unsigned pattern = 0; pattern < 6561; ++pattern) {
        uint64_t bytes = 0;
        unsigned expected[3] = {};
        for (unsigned i = 0, p = pattern; i < 8; ++i, p /= 3) {
            bytes |= uint64_t{p % 3} << (8 * i);
            expected[p % 3] |= 1u << i;
        }
        for (int colour = 0; colour < 3; ++colour)
            if (BytesEqualTo(bytes, colour) != expected[colour]) return false;
    }
    return true;
}());

// Bit s set when square s is dark.
constexpr uint64_t kDarkSquares = 0xAA55AA55AA55AA55ull;
static_assert([] {
    for (int square = 0; square < 64; ++square)
        if (((kDarkSquares >> square & 1) != 0) != IsDark(square)) return false;
    return true;
}());

// Bit 0: the colour has a bishop on a light square; bit 1: on a dark square.
unsigned BishopSquareColours(int colour)
{
    unsigned colours = 0;
    FOR_EACH_SLOT_UP(slot, g_board.bishopSlots[colour] & g_board.slotMask[colour])
    {
        colours |= 1u << (kDarkSquares >> g_board.pieceList[colour][slot] & 1);
    }
    return colours;
}

// The attack on one king, in the order of the rules; o attacks c's king.
// The colour is a template argument so that the board look-ups by colour
// become fixed addresses.
template <int c>
class KingAttack {
public:
    KingAttack();

    int Evaluate();

private:
    // The summed attack weights of o's pieces in slots 0-7 of the set: 2 for
    // every piece but a pawn, one more for a rook or queen, one more for a
    // queen (the kind weights 0, 2, 2, 3, 4, 2 of pawn to king).
    int SlotWeight(unsigned slots) const { return ByteSum(kSlotBytes[slots & 0xFFu] & slotWeights_); }

    void Involve(unsigned slots)
    {
        const unsigned added = slots & ~involved_;
        weight_ += SlotWeight(added) + 6 * BitCount16(added);
        involved_ |= slots;
    }

    void MarkMateThreat(int from, int to)
    {
        SearchPly* ply = b_.currentPly;
        if (ply->mover == c_ && !(ply->flags & kPlyThreatMove)) {
            ply->threatMove = static_cast<EngineMove>(to | from << 6);
            ply->flags |= kPlyThreatMove;
        }
        ply->flags |= MateThreatBit(c_);
    }

    bool Covers(unsigned covered, int slot) const { return ((free_ | threatMask_[slot]) & ~covered) == 0; }

    // The defenders' surpluses of two or more summed over the squares from
    // the king up to t on the line. Only the squares attacked along the line
    // need it, so it is summed there rather than on every step.
    int DefenderSurplus(const uint8_t* steps, int t) const
    {
        int s = 0;
        for (int u = steps[king_]; u != t; u = steps[u]) {
            const int net = Defence(u).attackerCount - Attack(u).attackerCount;
            if (net >= 2) s += net;
        }
        return s;
    }

    void ScanZone();
    // The king directions of the zone squares in the set of zone indices.
    unsigned KingDirectionsOf(unsigned zoneIndices) const
    {
        return static_cast<unsigned>(ByteSum(kSlotBytes[zoneIndices] & kZoneKingBits[king_]));
    }
    int HeldSquarePenalty(unsigned held) const;
    template <bool kDiagonal>
    void WalkLine(int dir, unsigned lineSliders);
    bool KnightMayCheck() const;
    void KnightChecks();

    static constexpr int c_ = c, o_ = c ^ 1;
    EngineBoard& b_;
    int king_;
    // o's attacks and c's, indexed from the board's own address: no pointer
    // to either map has to be held in a register.
    static const AttackEntry& Attack(int square) { return g_board.attackMap[o_].entry[square]; }
    static const AttackEntry& Defence(int square) { return g_board.attackMap[c_].entry[square]; }
    // Byte i: the attack weight of o's piece in slot i (at most 4, so eight
    // of them sum below 256).
    uint64_t slotWeights_;
    unsigned blocked_ = 0, free_ = 0, allCovered_ = 0;
    // King directions whose first square holds a piece of c's that o does
    // not attack: the lines from the king end there without a finding.
    unsigned shielded_ = 0;
    // King directions whose first square is empty and not attacked by o:
    // the lines from the king pass it without a finding.
    unsigned open_ = 0;
    unsigned attackedSlots_ = 0, xraySlots_ = 0, involved_ = 0;
    int weight_ = 0, xrayWeight_ = 0, pen_ = 0;
    // Per enemy slot: the king's neighbour directions that piece alone attacks.
    uint8_t threatMask_[16] = {};
};

template <int c>
KingAttack<c>::KingAttack() : b_(g_board), king_(b_.pieceList[c][0])
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const unsigned live = b_.slotMask[o_] & 0xFFu;
    const unsigned pieces = live & ~static_cast<unsigned>(b_.pawnSlots[o_]);
    const unsigned heavy = live & (b_.rookSlots[o_] | b_.queenSlots[o_]);
    const unsigned queens = live & b_.queenSlots[o_];
    slotWeights_ = (2 * kOnes & kSlotBytes[pieces]) + (kOnes & kSlotBytes[heavy]) + (kOnes & kSlotBytes[queens]);
}

template <int c>
void KingAttack<c>::ScanZone()
{
    const uint8_t* kinds = g_board.pieceKind;
    const uint8_t* colours = g_board.pieceColour;
    const auto& zone = kKingZone[king_];
    // Sums kept in locals: the byte stores into the threat masks may alias
    // the members, which would force them through memory.
    unsigned blocked = 0, attackedSlots = 0, xraySlots = 0;
    int weight = 0, xrayWeight = 0;
    // Zone indices: squares without a piece of o's that o does not attack,
    // squares holding a piece of c's and squares c does not defend. Which
    // squares fall in which set depends on the position in ways the branch
    // predictor cannot learn, so the sets are gathered without branches and
    // combined as masks.
    unsigned unattacked = 0, undefended = 0;
    // Byte i: the colour byte of zone square i (an empty square has neither
    // colour), compared with both colours at once below. The rows below and
    // above the centre and the pair beside it come from three loads, none
    // reaching past the board's last square.
    const int below = zone[0].square;
    const uint64_t beside = Load8(colours + below + 8);
    const uint64_t zoneColours = (Load8(colours + below) & 0xFFFFFFull) | (beside & 0xFFull) << 24 |
        (beside & 0xFF0000ull) << 16 | (Load8(colours + below + 11) & 0xFFFFFF0000000000ull);
    // Unrolled: the zone index becomes a constant in each copy.
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const int t = zone[i].square;
        unattacked |= static_cast<unsigned>(Unattacked(Attack(t))) << i;
        undefended |= static_cast<unsigned>(NoSignatureNorCount(Defence(t))) << i;
    }
    const unsigned own = BytesEqualTo(zoneColours, c_);
    const unsigned quiet = unattacked & ~BytesEqualTo(zoneColours, o_);
    // Most zone squares are neither attacked by o nor hold a piece of o's:
    // of the rules below only the flight and held-square marks apply there.
    // The other squares are gone through one by one afterwards.
    const unsigned nextToKing = kZoneNextToKing[king_];
    const unsigned contested = ~quiet & 0xFFu;
    // c's king defends its neighbours: o holds none of these.
    const unsigned shielded = KingDirectionsOf(quiet & nextToKing & own);
    unsigned free = KingDirectionsOf(quiet & nextToKing & ~own);
    unsigned held = quiet & ~nextToKing & undefended;
    // So far the flight squares are the empty ones o does not attack.
    open_ = free;
    FOR_EACH_SLOT_UP(i, contested)
    {
        const ZoneSquare square = zone[i];
        const int t = square.square;
        const int colour = colours[t];
        const bool ownPiece = colour == c_, enemyPiece = colour == o_;
        const AttackEntry& a = Attack(t);
        const AttackEntry& d = Defence(t);
        const int kind = kinds[t];
        if (const unsigned bit = square.kingBit) {
            if (ownPiece) {
                blocked |= bit;
            } else {
                blocked |= bit & -(kBlockingKinds >> kind & 1);
                if (!a.attackSignature) free |= bit;
                const unsigned attackers = a.attackerSlots | a.xraySlots;
                if (attackers && !(attackers & (attackers - 1))) threatMask_[LowestSlot(attackers)] |= bit;
            }
        }
        if (enemyPiece && kind == kPawn && kinds[t + PawnForward(o_)] != kEmpty) continue;
        if (const unsigned attackers = a.attackerSlots) {
            weight += SlotWeight(attackers);
            attackedSlots |= attackers;
        }
        if (const unsigned xrays = a.xraySlots) {
            xrayWeight += SlotWeight(xrays);
            xraySlots |= xrays;
        }
        int diff = a.attackerCount - d.attackerCount;
        int strong = 1;
        if (a.attackSignature >= d.attackSignature) {
            if (a.attackSignature) strong = 0;
            if (diff >= 0) held |= 1u << i;
        }
        if (enemyPiece) {
            if (kind != kPawn) ++diff;
            if (d.attackSignature == 1 || g_board.enPriseLoss[t] == 0) strong = 0;
            weight += kOccupantWeight[kind];
        }
        if (strong && diff < 0) continue;
        if (ownPiece && a.attackSignature) strong = 0;
        if (diff >= strong)
            weight += diff >= strong + 1 ? 12 : 4;
        else if (strong == 0)
            weight += 4;
    }
    if (const int front = kZoneFront[king_]; front != 255)
        xraySlots |= Attack(front).attackerSlots | Attack(front + 1).attackerSlots | Attack(front + 2).attackerSlots;
    blocked_ = blocked | shielded;
    shielded_ = shielded;
    free_ = free;
    attackedSlots_ = attackedSlots;
    xraySlots_ = xraySlots;
    weight_ = weight;
    xrayWeight_ = xrayWeight;
    pen_ = held ? HeldSquarePenalty(held) : 0;
}

// The zone squares o holds at least as strongly as c: each costs its zone
// weight, twice on the colour of squares only o's bishops cover, nothing on
// the colour only c's bishops cover or under c's own bishop.
template <int c>
int KingAttack<c>::HeldSquarePenalty(unsigned held) const
{
    const unsigned bishopsO = BishopSquareColours(o_), bishopsC = BishopSquareColours(c_);
    const unsigned doubled = bishopsO & ~bishopsC, spared = bishopsC & ~bishopsO;
    const auto& zone = kKingZone[king_];
    int pen = 0;
    FOR_EACH_SLOT_UP(i, held)
    {
        const ZoneSquare square = zone[i];
        const int t = square.square;
        const bool underOwnBishop = (b_.pieceKind[t] == kBishop) & (b_.pieceColour[t] == c_);
        const int cost = square.colour & doubled ? 2 * square.weight : square.weight;
        pen -= ((square.colour & spared) != 0) | underOwnBishop ? 0 : cost;
    }
    return pen;
}

template <int c>
template <bool kDiagonal>
void KingAttack<c>::WalkLine(int dir, unsigned lineSliders)
{
    constexpr unsigned lineField = kQueenField | (kDiagonal ? kBishopField : kRookField);
    const uint8_t* kinds = g_board.pieceKind;
    const uint8_t* steps = kGeometry.step[dir];
    int first = steps[king_];
    if (open_ >> dir & 1) first = steps[first];
    for (int t = first; t != 255; t = steps[t]) {
        const AttackEntry& a = Attack(t);
        const int kind = kinds[t];
        const bool occupied = kind != kEmpty;
        if (!(a.attackSignature & lineField)) {
            if (occupied) break;
            continue;
        }
        const AttackEntry& d = Defence(t);
        const int net = d.attackerCount - a.attackerCount;
        if (net >= 2) {
            if (occupied) break;
            continue;
        }
        const int s = DefenderSurplus(steps, t);
        const unsigned attackers = a.attackerSlots & lineSliders;
        if (!occupied || b_.pieceColour[t] == c_) {
            if (net == 0) pen_ += s - 6;
            if (net < 0) {
                pen_ += s - 10;
                Involve(attackers);
            }
            const int lineCount = PieceCountOf((a.attackSignature + a.xrayWeight) & lineField);
            const int defenders = PieceCountOf((d.attackSignature + d.xrayWeight) & ~1u);
            if (net <= 0 && s == 0 && lineCount > defenders) {
                pen_ -= 12;
                const int distance = LineDistance(king_, t);
                const bool contact = distance == 1;
                FOR_EACH_SLOT_DOWN(slot, attackers)
                {
                    const int from = b_.pieceList[o_][slot];
                    const bool queen = kinds[from] == kQueen;
                    unsigned covered = kLineCheckCover[dir];
                    if (kDiagonal) {
                        if (queen && contact && d.attackerCount <= 1) covered = kQueenContactCover[blocked_ & 15][dir];
                    } else if (contact) {
                        covered = queen && d.attackerCount <= 1 ? kQueenContactCover[0][dir] : kRookContactCover[dir];
                    } else if (distance == 2 && queen && d.attackerCount == 0) {
                        covered = kQueenDistantCheckCover[dir];
                    }
                    allCovered_ |= covered;
                    if (Covers(covered, slot)) MarkMateThreat(from, t);
                }
            }
            if (occupied) break;
            continue;
        }
        // An enemy piece on the line: batteries through it.
        if (kind != kPawn) pen_ += s - 5;
        if (s == 0) {
            const bool pawnMayGo =
                kind != kPawn || (kinds[t + PawnForward(o_)] == kEmpty && (kDiagonal || dir == 0 || dir == 2));
            if (pawnMayGo) {
                FOR_EACH_SLOT_DOWN(slot, attackers)
                {
                    const int from = b_.pieceList[o_][slot];
                    if (DirectionBetween(king_, from) != dir || b_.enPriseLoss[from]) continue;
                    pen_ -= 16;
                    Involve(1u << slot);
                    allCovered_ |= kLineCheckCover[dir];
                    b_.currentPly->flags |= MatingNetBit(c_);
                    if ((free_ & ~kLineCheckCover[dir]) == 0) b_.currentPly->flags |= MateThreatBit(c_);
                }
            }
        }
        break;
    }
}

// True when the mask has at most two bits set.
constexpr bool AtMostTwo(unsigned mask)
{
    mask &= mask - 1;
    return (mask & (mask - 1)) == 0;
}

// With at most two rooks and two bishops (and up to nine queens) the weights
// of o's other attackers of a square stay below the knight field.
static_assert(kAttackWeight[kKing] + 9 * kAttackWeight[kQueen] + 2 * kAttackWeight[kRook] + 2 * kAttackWeight[kBishop] <
              kAttackWeight[kKnight]);

// False when no square a knight's jump from the king can show a knight in
// o's attack signature: no knight of o's stands two jumps from the king, and
// o's sliders and king cannot sum past the bishop field into the knight field.
template <int c>
bool KingAttack<c>::KnightMayCheck() const
{
    const unsigned live = b_.slotMask[o_];
    const unsigned knights = b_.knightSlots[o_] & live;
    const uint64_t near = kKnightTwoJumps[king_];
    FOR_EACH_SLOT_UP(slot, knights)
    {
        if (near >> b_.pieceList[o_][slot] & 1) return true;
    }
    const unsigned rooks = b_.rookSlots[o_] & live, bishops = b_.bishopSlots[o_] & live;
    if (AtMostTwo(rooks) && AtMostTwo(bishops)) return false;
    const int belowKnights = kAttackWeight[kKing] + kAttackWeight[kQueen] * BitCount16(b_.queenSlots[o_] & live) +
        kAttackWeight[kRook] * BitCount16(rooks) + kAttackWeight[kBishop] * BitCount16(bishops);
    return belowKnights >= kAttackWeight[kKnight];
}

template <int c>
void KingAttack<c>::KnightChecks()
{
    const uint8_t* kinds = b_.pieceKind;
    for (const uint8_t* target = kGeometry.knightTargets[king_]; *target != 255; ++target) {
        const int t = *target;
        const AttackEntry& a = Attack(t);
        const AttackEntry& d = Defence(t);
        if (!(a.attackSignature & kKnightField) || a.attackerCount < d.attackerCount) continue;
        const bool enemyPiece = kinds[t] != kEmpty && b_.pieceColour[t] == o_;
        if (!enemyPiece) {
            const unsigned knights = a.attackerSlots & b_.knightSlots[o_] & b_.slotMask[o_];
            Involve(knights);
            if (PieceCountOf(a.attackSignature & kKnightField) > d.attackerCount) {
                pen_ -= 20;
                FOR_EACH_SLOT_UP(slot, knights)
                {
                    if (!Covers(kLineCheckCover[DirectionBetween(king_, t)], slot)) continue;
                    MarkMateThreat(b_.pieceList[o_][slot], t);
                    break;
                }
            } else {
                pen_ -= 6;
            }
            if (!free_) pen_ -= 24;
        }
        if (enemyPiece && kinds[t] != kPawn) pen_ -= 5;
    }
}

template <int c>
int KingAttack<c>::Evaluate()
{
    ScanZone();
    constexpr uint64_t kCorners = 1ull << 0 | 1ull << 7 | 1ull << 56 | 1ull << 63;
    if (kCorners >> king_ & 1) weight_ += 8;
    weight_ += SlotWeight(attackedSlots_) + SlotWeight(xraySlots_) / 2;
    const unsigned live = b_.slotMask[o_];
    // A line whose only square is open holds no finding either.
    const unsigned lines = kNeighbourDirections[king_] & ~shielded_ & ~(open_ & ~kTwoSquareDirections[king_]);
    if (const unsigned diagonalSliders = b_.diagonalSliders[o_] & live) {
        // Unrolled: each walk gets its direction as a constant.
#pragma GCC unroll 4
        for (int dir = 4; dir < 8; ++dir)
            if (lines >> dir & 1) WalkLine<true>(dir, diagonalSliders);
    }
    if (const unsigned orthogonalSliders = b_.orthogonalSliders[o_] & live) {
        if ((free_ & ~5u) == 0) pen_ -= 2 * g_eval.endgameWeight;
#pragma GCC unroll 4
        for (int dir = 0; dir < 4; ++dir)
            if (lines >> dir & 1) WalkLine<false>(dir, orthogonalSliders);
    }
    if ((b_.knightSlots[o_] & live) && KnightMayCheck()) KnightChecks();

    const unsigned xrayOnly = xraySlots_ & ~involved_ & live & 0xFFu;
    const int involvedCount = BitCount16(involved_);
    const int n = involvedCount + BitCount8(xrayOnly);
    // Every weight is a sum of non-negative terms: unsigned halves and eighths
    // are plain shifts.
    const unsigned w =
        static_cast<unsigned>(weight_ + 2 * involvedCount + 2 * n) + static_cast<unsigned>(xrayWeight_) / 2;
    const unsigned index = (n < 2 ? w / 2 : w) / 8;
    int result = pen_ - kKingAttackPenalty[index > 27 ? 27 : index];
    if (MateThreatAgainst(b_.currentPly->flags, c_)) result -= 64;
    const unsigned taking = (involved_ | xraySlots_) & 0xFFu & live;
    if (allCovered_ && (free_ & ~allCovered_) == 0 && BitCount8(taking) >= 2) {
        b_.currentPly->flags |= MatingNetBit(c_);
        return result - 32;
    }
    return result;
}

// The open-file terms by the king's file: a file, what it costs when the
// enemy has no pawn on it and what when the king's side has none. Files with
// three terms end with one that adds nothing.
struct OpenFileTerm {
    int8_t file, enemyMissing, ownMissing;
};
constexpr OpenFileTerm kOpenFileTerms[8][4] = {
    {{0, -21, -15}, {1, -18, -13}, {2, -11, 0}, {0, 0, 0}},
    {{1, -21, -15}, {0, -18, -13}, {2, -11, 0}, {0, 0, 0}},
    {{2, -21, -15}, {1, -18, -13}, {3, -11, 0}, {0, -15, -11}},
    {{3, -21, -15}, {2, -18, -13}, {4, -11, 0}, {0, 0, 0}},
    {{4, -21, -15}, {5, -18, -13}, {3, -11, 0}, {0, 0, 0}},
    {{5, -21, -15}, {6, -18, -13}, {4, -11, 0}, {7, -15, -11}},
    {{6, -21, -15}, {7, -18, -13}, {5, -11, 0}, {0, 0, 0}},
    {{7, -21, -15}, {6, -18, -13}, {5, -11, 0}, {0, 0, 0}},
};

// The files holding a pawn (bit f for file f) of a pawn placement whose byte
// f holds the pawns of file f: each nonzero byte sets its high bit, and a
// multiplication gathers the eight high bits into one byte.
constexpr unsigned FilesWithPawns(uint64_t placement)
{
    constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full, kHighBits = 0x8080808080808080ull;
    const uint64_t nonzero = (((placement & kLowBits) + kLowBits) | placement) & kHighBits;
    return static_cast<unsigned>(((nonzero >> 7) * 0x0102040810204080ull) >> 56);
}

static_assert([] {
    constexpr uint8_t kPawnBytes[3] = {0x01, 0x80, 0xFF};
    for (unsigned files = 0; files < 256; ++files) {
        uint64_t placement = 0;
        for (int f = 0; f < 8; ++f)
            if (files >> f & 1) placement |= uint64_t{kPawnBytes[(files + f) % 3]} << (8 * f);
        if (FilesWithPawns(placement) != files) return false;
    }
    return true;
}());

// The open-file terms summed by the king's file and the files where the
// enemy, or the king's side, has pawns.
template <int8_t OpenFileTerm::*kMissing>
constexpr auto OpenFileCosts()
{
    std::array<std::array<int8_t, 256>, 8> costs{};
    for (int file = 0; file < 8; ++file)
        for (unsigned files = 0; files < 256; ++files) {
            int cost = 0;
            for (const OpenFileTerm& term : kOpenFileTerms[file])
                if (!(files >> term.file & 1)) cost += term.*kMissing;
            costs[file][files] = static_cast<int8_t>(cost);
        }
    return costs;
}
constexpr auto kEnemyOpenFileCost = OpenFileCosts<&OpenFileTerm::enemyMissing>();
constexpr auto kOwnOpenFileCost = OpenFileCosts<&OpenFileTerm::ownMissing>();

// Bit f set when the colour has a pawn on file f, by colour.
using PawnFileSets = std::array<unsigned, 2>;

PawnFileSets FilesWithPawnsOfBoth()
{
    return {FilesWithPawns(PawnPlacement(kWhite)), FilesWithPawns(PawnPlacement(kBlack))};
}

// The king's open-file terms when the enemy has a rook or queen.
int FileValue(int c, const PawnFileSets& files)
{
    const int o = Enemy(c);
    if (!(g_board.orthogonalSliders[o] & g_board.slotMask[o])) return 0;
    const int file = FileOf(g_board.pieceList[c][0]);
    return kEnemyOpenFileCost[file][files[o]] + kOwnOpenFileCost[file][files[c]];
}

// Both kings' terms read the same pawn files: found once per evaluation.
PawnFileSets g_pawnFiles;

int KingValue(int c)
{
    EngineBoard& b = g_board;
    const int o = Enemy(c);
    const int ks = b.pieceList[c][0];
    const int enemyPhase = PhasePoints(o);
    if (enemyPhase < 13) {
        const int pieces = static_cast<int>((b.phaseWeight[o] >> 8) & 0xff);
        if (pieces >= 2 && enemyPhase >= 8) DetectKingMateThreat(c);
        const int k0 = PieceSquareValue(kKing, c, ks);
        int best = k0;
        for (const uint8_t* t = kGeometry.kingTargets[ks]; *t != 255; ++t)
            if (!b.attackMap[o].entry[*t].attackSignature && PieceSquareValue(kKing, c, *t) > best)
                best = PieceSquareValue(kKing, c, *t);
        return (k0 + best) / 2;
    }
    int v = FileValue(c, g_pawnFiles) + EvalKingAttack(c);
    if (MateThreatAgainst(b.currentPly->flags, c)) {
        int* t = g_eval.threatTrackers[c];
        t[1] = t[0];
        t[0] = 1248;
    }
    v = (b.queenSlots[o] & b.slotMask[o]) ? (v * (g_eval.gamePhase + 1)) >> 4 : (v * g_eval.gamePhase) >> 4;
    if (c != g_eval.favouredSide) v = (v * 5) >> 2;
    return v + PieceSquareValue(kKing, c, ks);
}

} // namespace

int KingFileValue(int c) { return FileValue(c, FilesWithPawnsOfBoth()); }

int EvalKingAttack(int c) { return c == kWhite ? KingAttack<kWhite>().Evaluate() : KingAttack<kBlack>().Evaluate(); }

int EvalKingSafety()
{
    g_pawnFiles = FilesWithPawnsOfBoth();
    return WhiteMinusBlack(KingValue);
}

} // namespace quendra
