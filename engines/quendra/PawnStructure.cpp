// Pawn structure and passed pawns: shelter, weaknesses, storms, candidates,
// passed pawns with their races and promotion threats, and the bad-bishop
// counts of the piece terms. Every rule is written for White and applied to
// Black on the mirrored board (ranks counted from the pawn's own side).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <sys/mman.h>

#include "engines/quendra/EvaluationTables.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/ExchangeTables.h"
#include "engines/quendra/Geometry.h"
#include "engines/quendra/PawnShapeCache.h"
#include "engines/quendra/PawnSupportTable.h"
#include "engines/quendra/PawnTerms.h"

namespace quendra {

namespace {

namespace tables {
constexpr int kBlockaderValue[7] = {0, 0, 8, 6, 4, 2, 6};
constexpr int kIsolatedValue[8] = {4, 6, 8, 10, 10, 8, 6, 4};
constexpr int kPassedBase[8] = {8, 16, 16, 32, 64, 112, 160, 208};
constexpr int kFrontDefended[8] = {0, 4, 4, 14, 28, 56, 112, 0};
constexpr int kStormValue[8] = {0, 0, 0, 2, 3, 3, 3, 0};
constexpr int kEdgeClass[8] = {0, 1, 2, 3, 3, 2, 1, 0};
} // namespace tables

int SquareAt(int colour, int file, int relativeRank)
{
    return MakeSquare(file, colour == kWhite ? relativeRank : 7 - relativeRank);
}

bool UnmovedPiece(int square, int kind, int colour)
{
    return g_board.pieceKind[square] == kind && g_board.pieceColour[square] == colour && !g_board.movedFlag[square];
}

unsigned CastlingSideFiles(int colour)
{
    const int base = colour == kWhite ? 0 : 56;
    const bool queenSide = UnmovedPiece(base, kRook, colour), kingSide = UnmovedPiece(base + 7, kRook, colour);
    unsigned mask = 0;
    if (queenSide) mask |= 0x03;
    if (kingSide) mask |= 0xE0;
    if (queenSide && !kingSide) mask |= 0x38;
    return mask;
}

bool HasHeavyPiece(int colour) { return (g_board.orthogonalSliders[colour] & g_board.slotMask[colour]) != 0; }

// What the pawn terms of one side read besides the pawn placement, loaded
// once per evaluation.
struct SideContext {
    int c, o;
    int kingSquare, enemyKing;
    // The files of the king's possible castlings; none once it has moved.
    unsigned castlingFiles;
    bool enemyHeavy;
    int enemyPhase;
    int mover; // 1 when the opponent of these pawns is to move
    int endgameWeightHalf, endgameWeightQuarter, endgameWeightEighth;
    int kingWingCode;
    // Files where c's pawns storm the enemy king (none below the phase the
    // storm needs or with wing code 4) and the scale of the storm terms.
    unsigned stormFiles;
    int stormShift;
    // What the shelter and storm terms read besides the pawn placement: the
    // shelter's castling files or zone centre (none below the enemy phase
    // that counts it), the storm settings and the game phase.
    uint32_t shelterAndStormContext;
};

// Both sides' pawns seen from side C: by file -1..8 (index file + 1; the
// outer two stay empty), ranks counted from C's side: C's pawns, the enemy's
// pawns and the support table entry of the file for C's pawns.
struct PawnFiles {
    uint8_t ownRanks[10], enemyRanks[10], supportEntry[10];
    // By file 0..7: both neighbouring files' ranks together.
    uint8_t ownAdjacent[8], enemyAdjacent[8];
};

// Support and attack counts at ranks 2-5 (0 elsewhere) of a pawn from the
// support table entries of its two neighbouring files.
struct NeighbourCounts {
    unsigned left, right;

    int Support(int rank) const
    {
        return rank >= 2 && rank <= 5 ? (left >> (rank - 2) & 1) + (right >> (rank - 2) & 1) : 0;
    }
    int Attack(int rank) const
    {
        return rank >= 2 && rank <= 5 ? (left >> (rank + 2) & 1) + (right >> (rank + 2) & 1) : 0;
    }
};

// The squares within two king steps of each square, as placement bits (byte
// f for file f, bit r for rank r).
constexpr std::array<uint64_t, 64> kWithinTwoSteps = [] {
    std::array<uint64_t, 64> near{};
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to) {
            const int df = (from & 7) - (to & 7), dr = (from >> 3) - (to >> 3);
            if (df >= -2 && df <= 2 && dr >= -2 && dr <= 2) near[from] |= 1ull << ((to & 7) * 8 + (to >> 3));
        }
    return near;
}();

// Every file of a file set (bit f for file f) as placement bits: byte f full.
constexpr std::array<uint64_t, 256> kFileBytes = [] {
    std::array<uint64_t, 256> bytes{};
    for (int files = 0; files < 256; ++files)
        for (int f = 0; f < 8; ++f)
            if (files >> f & 1) bytes[files] |= 0xFFull << 8 * f;
    return bytes;
}();

// Shifts of the shelter bonus by square: rows 0-63 for a king whose zone
// centre is that square (the edge class of the rank plus the pawn's king
// distance from the centre, less one), row 64 for a king that may still
// castle (the edge class alone). The edge classes read the same from either
// side. A negative shift, which no pawn's square gives, stands as 31: no
// bonus.
constexpr std::array<std::array<uint8_t, 64>, 65> kShelterShifts = [] {
    std::array<std::array<uint8_t, 64>, 65> shifts{};
    for (int sq = 0; sq < 64; ++sq) {
        const int edge = tables::kEdgeClass[sq >> 3];
        for (int centre = 0; centre < 64; ++centre) {
            const int df = (centre & 7) - (sq & 7), dr = (centre >> 3) - (sq >> 3);
            const int distance = std::max(df < 0 ? -df : df, dr < 0 ? -dr : dr);
            const int shift = edge + distance - 1;
            shifts[centre][sq] = static_cast<uint8_t>(shift >= 0 ? shift : 31);
        }
        shifts[64][sq] = static_cast<uint8_t>(edge);
    }
    return shifts;
}();
static_assert(tables::kEdgeClass[0] == tables::kEdgeClass[7] && tables::kEdgeClass[1] == tables::kEdgeClass[6] &&
              tables::kEdgeClass[2] == tables::kEdgeClass[5] && tables::kEdgeClass[3] == tables::kEdgeClass[4]);

constexpr unsigned kWingFiles = 0xC3; // files a, b, g and h

// The king's shelter: which pawns earn a bonus and how much.
struct Shelter {
    // The pawns that may earn a shelter bonus, as placement bits (byte f for
    // file f, bit r for rank r): none below the enemy phase that counts it.
    uint64_t pawns;
    // A shelter pawn's bonus: the larger base on these files, the smaller
    // elsewhere, shifted right by the row's entry for its square.
    const uint8_t* shifts;
    unsigned largerBaseFiles;
    int smallerBase, largerBase;
};

// A king that may still castle shelters behind the pawns of its castling
// files, any other behind those within two steps of its zone centre.
template <int C>
Shelter ShelterOf(const SideContext& s)
{
    const int phase = g_eval.gamePhase;
    Shelter shelter;
    if (s.castlingFiles) {
        shelter.pawns = kFileBytes[s.castlingFiles];
        shelter.shifts = kShelterShifts[64].data();
        shelter.largerBaseFiles = 0xC0;
        shelter.largerBase = phase / 2 + 2 * phase;
    } else {
        const int zoneCentre = ZoneCentre(s.kingSquare);
        shelter.pawns = kWithinTwoSteps[zoneCentre];
        shelter.shifts = kShelterShifts[zoneCentre].data();
        shelter.largerBaseFiles = kWingFiles;
        shelter.largerBase = 3 * phase;
    }
    shelter.smallerBase = 2 * phase;
    shelter.pawns = s.enemyPhase >= 13 ? shelter.pawns & PawnPlacement(C) : 0;
    return shelter;
}

// The shelter bonus of the pawn on the placement bit: none when it is not
// among the shelter's pawns.
inline int ShelterBonus(const Shelter& shelter, int placementBit, int sq, int f, unsigned traits)
{
    if (!(shelter.pawns >> placementBit & 1)) return 0;
    const int base = shelter.largerBaseFiles >> f & 1 ? shelter.largerBase : shelter.smallerBase;
    const int bonus = base >> shelter.shifts[sq];
    return traits & pawn_trait::kGuardedWing ? bonus + (bonus >> 2) : bonus;
}

// Score of a pawn one step from promotion: the threat it makes.
int PromotionThreat(const SideContext& s, int t, int x, int y, int w, int sq, int& v)
{
    EngineBoard& b = g_board;
    int g;
    if (b.pieceKind[t] != kEmpty) {
        if (b.enPriseLoss[t] == 0) return w / 16;
        g = b.enPriseLoss[t] - 128;
    } else {
        g = ExchangeOutcomeValue(x + b.attackMap[s.c].entry[t].xrayWeight, y + b.attackMap[s.o].entry[t].xrayWeight) -
            128;
    }
    const int h = g - w / 16;
    if (h <= 0) return w / 16;
    const int shift = g_eval.passedShift[s.o];
    v += h >> shift;
    int* trackers = g_eval.threatTrackers[s.o];
    const bool theirTurn = b.sideToMove == s.o;
    if (h > trackers[0] && theirTurn && b.enPriseLoss[sq]) {
        RecordThreat(s.o, h);
        return w / 16;
    }
    if (h > trackers[0]) {
        trackers[0] = trackers[1] = h;
        v += h >> shift;
    } else if (h > trackers[1]) {
        trackers[1] = h;
    }
    return w / 16;
}

// Kept out of the pawn loop: few pawns are passed.
[[gnu::noinline]] int PassedPawn(const SideContext& s, int sq, int r, int f, bool defendsFront, bool defendsP,
                                 bool attackedByPawn)
{
    EngineBoard& b = g_board;
    const int forward = PawnForward(s.c);
    const int front = sq + forward;
    const int t = SquareAt(s.c, f, 7);
    int sup = 0;
    if (!attackedByPawn) {
        if (defendsFront)
            sup = tables::kFrontDefended[r];
        else if (defendsP)
            sup = kDefendedPasser[r];
        else if (b.pieceKind[front] == kEmpty && r < 6 && PawnCountAt(s.c, front + forward))
            sup = kNextSquareDefendable[r];
    }
    // Rooks and queens behind the pawn on its file.
    unsigned x = b.attackMap[s.c].entry[t].attackSignature;
    unsigned y = b.attackMap[s.o].entry[t].attackSignature;
    int k = 0;
    for (int side = 0; side < 2; ++side) {
        const int owner = side == 0 ? s.c : s.o;
        const AttackEntry& e = b.attackMap[owner].entry[sq];
        FOR_EACH_SLOT_DOWN(slot, (e.attackerSlots | e.xraySlots) & b.orthogonalSliders[owner] & b.slotMask[owner])
        {
            const int from = b.pieceList[owner][slot];
            if (FileOf(from) != f || RelativeRank(s.c, from) > r) continue;
            const unsigned weight = kAttackWeight[b.pieceKind[from]];
            if (side == 0) {
                x += weight;
                ++k;
            } else {
                y += weight;
                --k;
            }
            // 12.1 values a heavy piece behind the passed pawn itself.
            if constexpr (kVariant121) sup += side == 0 ? 17 : -21;
        }
    }
    const int dT = KingDistance(s.kingSquare, t) - KingDistance(s.enemyKing, t) + s.mover;
    const int dP = KingDistance(s.kingSquare, sq) - KingDistance(s.enemyKing, sq) + s.mover;
    int val = sup - 2 * dT - 2 * dP;
    const bool weakDefence = s.enemyPhase < 4;
    if (weakDefence) {
        if (dT < 0 && dP < 0) ++k;
        if (dT > 0 && dP > 0) --k;
    }
    int base = tables::kPassedBase[r], step = 2, blockers = 0;
    for (int q = front;; q += forward) {
        if (b.pieceKind[q] != kEmpty) {
            ++blockers;
            if (b.pieceColour[q] == s.o && b.enPriseLoss[q] == 0) {
                base -= base >> step;
                step += 3;
            } else {
                step += 2;
            }
        } else if (b.attackMap[s.c].entry[q].attackerCount - b.attackMap[s.o].entry[q].attackerCount + k < 0) {
            base -= base >> (step + 1);
            step += 2;
        } else {
            step += 1;
            base += base >> step;
        }
        if (q == t) break;
    }
    const int e = step + 2 * r - 8;
    val += base + (base >> (e / 2));
    const int m = KingDistance(s.enemyKing, t) - blockers - s.mover + (r == 1 ? 1 : 0) + r - 7;
    if (m > 0) val += (m + 4) << s.endgameWeightEighth;
    if (weakDefence) {
        if (m >= 1 && s.enemyPhase == 0) {
            val += 160;
        } else {
            if ((m > 0 || dP < 1) && dT < 0) val += base / 2;
            if (m > 0 && dT >= 0 && e / 2 + r - 7 == 2) val += base / 4;
        }
    }
    const int w = (g_eval.endgameWeight + g_eval.gamePhase / 8) * val;
    if (r == 6) {
        int v = 0;
        const int rest = PromotionThreat(s, t, static_cast<int>(x), static_cast<int>(y), w, sq, v);
        return v + rest;
    }
    return w / 16;
}

// A square's centrality halved and three quarters of it, as the bad-bishop
// shares below round them.
struct CentralityParts {
    std::array<uint8_t, 64> half, threeQuarters;
};
constexpr CentralityParts kCentralityParts = [] {
    CentralityParts parts{};
    for (int sq = 0; sq < 64; ++sq) {
        const int centrality = kCentrality[sq];
        parts.half[sq] = static_cast<uint8_t>(centrality / 2);
        parts.threeQuarters[sq] = static_cast<uint8_t>((centrality + centrality / 2) / 2);
    }
    return parts;
}();
static_assert([] {
    for (int sq = 0; sq < 64; ++sq)
        if (kCentrality[sq] < 0) return false;
    return true;
}());

// What the pawn adds to the bad-bishop count of its square colour: its
// square's centrality, more when the pawn is fixed.
template <int C>
int BadBishopShare(int sq)
{
    constexpr int o = C ^ 1;
    const EngineBoard& b = g_board;
    const int front = sq + PawnForward(C);
    const int frontKind = b.pieceKind[front];
    if (frontKind == kEmpty) return kCentralityParts.half[sq];
    if (frontKind == kPawn && !PawnCountAt(o, sq) && !PawnCountAt(o, front)) return kCentrality[sq];
    return kCentralityParts.threeQuarters[sq];
}

// What a piece of another kind than a pawn in front of the pawn on the
// square adds to the bad-bishop count, over the share of an empty front:
// in the low half for a light square, in the high half for a dark one, so
// that one sum keeps both square colours' counts.
constexpr std::array<uint32_t, 64> kBlockedFrontExtra = [] {
    std::array<uint32_t, 64> extra{};
    for (int sq = 0; sq < 64; ++sq)
        extra[sq] = static_cast<uint32_t>(kCentralityParts.threeQuarters[sq] - kCentralityParts.half[sq])
            << (IsDark(sq) ? 16 : 0);
    return extra;
}();

// By the kind of the piece in front of a pawn: all bits when it adds the
// blocked front's extra to the bad-bishop count (any piece but a pawn).
constexpr std::array<uint32_t, kKing + 1> kBlockedFrontMask = [] {
    std::array<uint32_t, kKing + 1> masks{};
    for (int kind = 0; kind <= kKing; ++kind)
        masks[kind] = kind != kEmpty && kind != kPawn ? ~0u : 0;
    return masks;
}();

// BadBishopShare as far as the placement gives it: a pawn in front decides
// it; any other front square counts as empty.
template <int C, class Attacks>
int PlacementBadBishopShare(const PawnFiles& p, const Attacks& attacks, int sq, int f, int r)
{
    if (((p.ownRanks[f + 1] | p.enemyRanks[f + 1]) >> (r + 1) & 1) == 0) return kCentralityParts.half[sq];
    if (!attacks.AnyEnemy(f, r) && !attacks.AnyEnemy(f, r + 1)) return kCentrality[sq];
    return kCentralityParts.threeQuarters[sq];
}

// Pawns of either side attacking a square of file f at rank r (1-7, counted
// from C's side), read from the placement.
struct PlacementAttacks {
    const PawnFiles& p;

    int Own(int f, int r) const { return (p.ownRanks[f] >> (r - 1) & 1) + (p.ownRanks[f + 2] >> (r - 1) & 1); }
    int Enemy(int f, int r) const { return (p.enemyRanks[f] >> (r + 1) & 1) + (p.enemyRanks[f + 2] >> (r + 1) & 1); }
    bool AnyOwn(int f, int r) const { return (p.ownAdjacent[f] >> (r - 1) & 1) != 0; }
    bool AnyEnemy(int f, int r) const { return (p.enemyAdjacent[f] >> (r + 1) & 1) != 0; }
    // Bit 0: an own pawn guards rank r of file f; bit 1: one guards rank r + 1.
    unsigned OwnGuards(int f, int r) const { return p.ownAdjacent[f] >> (r - 1) & 3; }
};

// The same counts read from the attack maps.
template <int C>
struct AttackMapAttacks {
    int Own(int f, int r) const { return PawnCountAt(C, SquareAt(C, f, r)); }
    int Enemy(int f, int r) const { return PawnCountAt(C ^ 1, SquareAt(C, f, r)); }
    bool AnyOwn(int f, int r) const { return Own(f, r) > 0; }
    bool AnyEnemy(int f, int r) const { return Enemy(f, r) > 0; }
    unsigned OwnGuards(int f, int r) const { return (AnyOwn(f, r) ? 1u : 0u) | (AnyOwn(f, r + 1) ? 2u : 0u); }
};

// One pawn's traits and the terms that follow from the placement alone.
struct PawnTraits {
    uint16_t traits = 0;
    int placementValue = 0;
    bool isolated = false, doubled = false;
    int exposed = 0; // isolated or backward pawns an enemy rook or queen can reach
};

// The placement part of a pawn's value: its weaknesses, whether it storms
// past the enemy's pawns, and whether it is a candidate or a passed pawn.
template <int C, class Attacks>
[[gnu::always_inline]] inline PawnTraits TraitsOf(const PawnFiles& p, const Attacks& attacks, int f, int r)
{
    using namespace pawn_trait;
    const unsigned ownFile = p.ownRanks[f + 1], enemyFile = p.enemyRanks[f + 1];
    const bool blockedByEnemyPawn = (enemyFile >> (r + 1) & 1) != 0;
    const bool frontHoldsPawn = blockedByEnemyPawn || (ownFile >> (r + 1) & 1) != 0;
    const unsigned guards = attacks.OwnGuards(f, r);
    const bool defendsFront = (guards & 2) != 0;
    const bool attackedByPawn = attacks.AnyEnemy(f, r);
    const unsigned ahead = (0xFFu << (r + 1)) & 0xFFu;
    const bool pawnAhead = ((ownFile | enemyFile) & ahead) != 0;
    const unsigned ownAdjacent = p.ownAdjacent[f], enemyAdjacent = p.enemyAdjacent[f];
    const NeighbourCounts counts{p.supportEntry[f], p.supportEntry[f + 2]};
    auto S = [&](int rank) { return counts.Support(rank); };
    auto T = [&](int rank) { return counts.Attack(rank); };

    PawnTraits t;
    static_assert(kDefended == 1 && kDefendsFront == 2, "the guard bits are stored as read");
    // Bitwise joins: the compiler then sets the bits with no branch. Guards
    // of either kind (the pawn or its front square) make a guarded wing pawn.
    t.traits = static_cast<uint16_t>(guards) | (attackedByPawn ? kAttackedByPawn : 0) |
        (defendsFront & (r >= 3) ? kAdvancedGuard : 0) | ((guards != 0) & (kWingFiles >> f & 1) ? kGuardedWing : 0);
    bool backward = false, doublyBackward = false;
    if (S(r) == 0 && !(defendsFront && pawnAhead)) {
        if (!defendsFront && !blockedByEnemyPawn) {
            t.placementValue -= BlockadeValue(r + 1, f);
            t.traits |= kMayBeBlockaded;
        }
        if (!ownAdjacent) {
            t.isolated = true;
            t.placementValue -= tables::kIsolatedValue[f];
            if (!pawnAhead) ++t.exposed;
        }
        const int bRank = LowestRankFrom(enemyAdjacent, r + 2, 7);
        const int stopRank = bRank - 1;
        const int aRank = LowestRankFrom(ownAdjacent, r, 6);
        if (stopRank >= 2 && stopRank <= aRank + 1 && T(stopRank) > S(stopRank)) {
            backward = true;
            t.placementValue -= 3;
            if (!blockedByEnemyPawn) {
                const int stopSquareRank = stopRank < 4 ? stopRank : r + 1;
                if (!pawnAhead) ++t.exposed;
                const int excess = attacks.Enemy(f, stopSquareRank) - attacks.Own(f, stopSquareRank);
                if (excess > 0) {
                    const int penalty = BlockadeValue(stopSquareRank, f) + kStopRankValue[stopSquareRank];
                    t.placementValue -= excess >= 2 ? 2 * penalty : penalty;
                    doublyBackward = excess >= 2;
                }
                t.traits |= kFrontContested;
            }
        }
    }
    t.doubled = (ownFile & (ownFile - 1)) != 0; // more than one own pawn on the file
    if (t.doubled) t.placementValue -= 4 + (backward ? 5 : 0);

    if (r > 2) {
        // Storms on opposite wings count only past the enemy's pawns.
        const int fileLowest = LowestRankFrom(enemyFile, r + 1, 8);
        const int adjacentLowest = LowestRankFrom(enemyAdjacent, r + 1, 8);
        if (fileLowest >= adjacentLowest && !doublyBackward) {
            if (!frontHoldsPawn)
                t.traits |= kStormPastFull;
            else if (attackedByPawn || defendsFront)
                t.traits |= kStormPastHalf;
        }
        if (!frontHoldsPawn || attackedByPawn || defendsFront) t.traits |= kStormPlainFull;
    }
    if (pawnAhead || backward) return t;

    if (enemyAdjacent & ahead) {
        const int bRank = LowestRankFrom(enemyAdjacent, r + 1, 7);
        if (T(bRank - 1) > S(bRank - 1)) return t;
        if (T(bRank) > S(bRank) - attacks.Enemy(f, bRank - 1)) return t;
        t.traits |= kCandidate;
        return t;
    }
    t.traits |= r == 6 ? kPassed | kLastStepPasser : kPassed;
    return t;
}

// A square's bit in a placement: byte f for file f, bit r for rank r.
constexpr int PlacementBitOf(int sq) { return FileOf(sq) * 8 + RankOf(sq); }

// The square of each placement bit.
constexpr std::array<uint8_t, 64> kSquareOfPlacementBit = [] {
    std::array<uint8_t, 64> squares{};
    for (int sq = 0; sq < 64; ++sq)
        squares[PlacementBitOf(sq)] = static_cast<uint8_t>(sq);
    return squares;
}();
// A pawn one step from promotion is a passed pawn: the pawn loop meets it
// among those whose terms read more.
static_assert((pawn_trait::kReadsMore & pawn_trait::kPassed) != 0);

// The storm term of a pawn on one of the files where the side storms.
inline int StormTerm(const SideContext& s, int r, unsigned traits)
{
    using namespace pawn_trait;
    const int shift = s.stormShift;
    const int gain = tables::kStormValue[r] << shift;
    const int code = s.kingWingCode;
    int v = -(2 << shift);
    // Opposite wings (12.1 also its default code 2) storm only past the enemy's pawns.
    if (kVariant121 ? code != 0 : code == 2) {
        if (traits & kStormPastFull)
            v += gain;
        else if (traits & kStormPastHalf)
            v += gain / 2;
    } else if (traits & kStormPlainFull) {
        v += gain;
    }
    return v;
}

// The shelter and storm terms of the pawn on the placement bit: what the
// kings' places and the phases make of its placement traits.
template <int C>
[[gnu::always_inline]] inline int ShelterAndStorm(const SideContext& s, const Shelter& shelter, int placementBit,
                                                  unsigned traits)
{
    const int f = placementBit >> 3, rank = placementBit & 7;
    const int sq = MakeSquare(f, rank), r = C == kWhite ? rank : 7 - rank;
    const int v = ShelterBonus(shelter, placementBit, sq, f, traits);
    return s.stormFiles >> f & 1 ? v + StormTerm(s, r, traits) : v;
}

// The terms of the pawn on the placement bit that read the pieces, the
// attack maps or the game phase, with the advanced guard's share of its
// square value and shelter: for a pawn with traits that read more (none for
// the others). Written once per colour so that the colour's geometry is
// constant.
template <int C>
[[gnu::always_inline]] inline int BoardTerms(const SideContext& s, int placementBit, unsigned traits)
{
    using namespace pawn_trait;
    EngineBoard& b = g_board;
    constexpr int c = C, o = C ^ 1;
    const int f = placementBit >> 3, rank = placementBit & 7;
    const int sq = MakeSquare(f, rank), r = c == kWhite ? rank : 7 - rank;

    int v = 0;
    // The centre pawns' home-bishop term (HomeBishopsBlocked) is added per
    // side: they stand on the second rank, where it does not feed this term.
    if (traits & kAdvancedGuard) {
        const int shelter = ShelterBonus(ShelterOf<C>(s), placementBit, sq, f, traits);
        v += r + ((PieceSquareValue(kPawn, c, sq) + shelter + 8) >> 2);
    }

    const int front = sq + PawnForward(c);
    const int frontKind = b.pieceKind[front];
    // An empty front square holds no colour; the empty kind's blockader
    // value is 0. Both terms are taken with no branch.
    static_assert(tables::kBlockaderValue[kEmpty] == 0);
    const int blockader = b.pieceColour[front] == o ? tables::kBlockaderValue[frontKind] : 0;
    v -= traits & kMayBeBlockaded ? blockader : 0;
    const bool contested = (traits & kFrontContested) != 0;
    v += contested & (b.attackMap[c].entry[front].attackerCount >= b.attackMap[o].entry[front].attackerCount) ? 4 : 0;

    if (traits & kCandidate) {
        const int kingFile = FileOf(s.enemyKing);
        return v + s.endgameWeightHalf + ((r == 2 ? 1 : r) << s.endgameWeightEighth) +
            (f > kingFile ? f - kingFile : kingFile - f);
    }
    if (traits & kPassed)
        return v +
            PassedPawn(s, sq, r, f, (traits & kDefendsFront) != 0, (traits & kDefended) != 0,
                       (traits & kAttackedByPawn) != 0);
    return v;
}

// The whole value of the pawn on the placement bit.
template <int C>
int PawnValue(const SideContext& s, int placementBit, unsigned traits)
{
    const int sq = MakeSquare(placementBit >> 3, placementBit & 7);
    return PieceSquareValue(kPawn, C, sq) + ShelterAndStorm<C>(s, ShelterOf<C>(s), placementBit, traits) +
        (traits & pawn_trait::kReadsMore ? BoardTerms<C>(s, placementBit, traits) : 0);
}

// What the centre pawn of the file (d or e) on its home square costs when a
// piece stands in front of it and the side's bishop behind it is still at home.
template <int C>
int HomeBishopBlocked(int file)
{
    const EngineBoard& b = g_board;
    constexpr int home = C == kWhite ? 0 : 56, step = C == kWhite ? 8 : -8;
    const int pawnSquare = home + file + step, bishopSquare = home + (file == 3 ? 2 : 5);
    const bool blocked = b.pieceKind[pawnSquare] == kPawn && b.pieceColour[pawnSquare] == C &&
        b.pieceKind[pawnSquare + step] != kEmpty && b.pieceKind[bishopSquare] == kBishop &&
        b.pieceColour[bishopSquare] == C;
    return blocked ? 20 : 0;
}

template <int C>
int HomeBishopsBlocked()
{
    return HomeBishopBlocked<C>(3) + HomeBishopBlocked<C>(4);
}

// The terms of a side's counted traits: those of the game phase and of the
// enemy's heavy pieces.
int CountedTerms(const SideContext& s, int isolated, int doubled, int exposed)
{
    const int heavy = s.enemyHeavy ? 8 * exposed : 0;
    return -isolated * s.endgameWeightHalf - doubled * s.endgameWeightQuarter - heavy;
}

// Each of the eight bytes with its bit order reversed: halves, pairs and
// single bits swapped in all bytes at once.
uint64_t ReverseBitsOfEachByte(uint64_t x)
{
    x = (x >> 4 & 0x0F0F0F0F0F0F0F0Full) | (x & 0x0F0F0F0F0F0F0F0Full) << 4;
    x = (x >> 2 & 0x3333333333333333ull) | (x & 0x3333333333333333ull) << 2;
    return (x >> 1 & 0x5555555555555555ull) | (x & 0x5555555555555555ull) << 1;
}

// A placement with its ranks counted from C's side.
template <int C>
uint64_t RelativePlacement(uint64_t placement)
{
    return C == kWhite ? placement : ReverseBitsOfEachByte(placement);
}

template <int C>
PawnFiles FilesOf(uint64_t ownPlacement, uint64_t enemyPlacement)
{
    PawnFiles p;
    const uint64_t ownWord = RelativePlacement<C>(ownPlacement), enemyWord = RelativePlacement<C>(enemyPlacement);
    std::memcpy(p.ownRanks + 1, &ownWord, sizeof ownWord);
    std::memcpy(p.enemyRanks + 1, &enemyWord, sizeof enemyWord);
    p.ownRanks[0] = p.ownRanks[9] = p.enemyRanks[0] = p.enemyRanks[9] = 0;
    // A file's neighbours are the bytes on either side of it.
    const uint64_t ownAdjacent = ownWord << 8 | ownWord >> 8, enemyAdjacent = enemyWord << 8 | enemyWord >> 8;
    std::memcpy(p.ownAdjacent, &ownAdjacent, sizeof ownAdjacent);
    std::memcpy(p.enemyAdjacent, &enemyAdjacent, sizeof enemyAdjacent);
    // The table index of every file at once (as PawnSupportIndex computes it).
    const uint64_t ownPart = ownWord >> 1 & 0x1F1F1F1F1F1F1F1Full, enemyPart = enemyWord >> 2 & 0x1F1F1F1F1F1F1F1Full;
    p.supportEntry[0] = p.supportEntry[9] = 0;
    for (int i = 0; i < 8; ++i)
        p.supportEntry[i + 1] = kPawnSupportTable[(ownPart >> 8 * i & 0xFF) | (enemyPart >> 8 * i & 0xFF) << 5];
    return p;
}

// The shape of C's pawns, pawn by pawn in placement order (files a-h, ranks
// upwards); attacks by pawns counted by Attacks.
template <int C, class Attacks>
PawnShapeSide SideShape(const PawnFiles& p, uint64_t ownPlacement, const Attacks& attacks)
{
    PawnShapeSide side{};
    int place = 0, value = 0;
    int badBishop[2] = {0, 0};
    // A position holds at most eight pawns a side.
    for (uint64_t pawns = ownPlacement; pawns && place < 8; pawns &= pawns - 1) {
        const int bit = __builtin_ctzll(pawns);
        const int file = bit >> 3, rank = bit & 7, relativeRank = C == kWhite ? rank : 7 - rank;
        const int sq = MakeSquare(file, rank);
        badBishop[IsDark(sq) ? 1 : 0] += PlacementBadBishopShare<C>(p, attacks, sq, file, relativeRank);
        const PawnTraits t = TraitsOf<C>(p, attacks, file, relativeRank);
        if (t.traits & pawn_trait::kReadsMore) side.readsMorePlaces |= static_cast<uint8_t>(1u << place);
        side.traits[place++] = t.traits;
        value += t.placementValue;
        side.isolated = static_cast<uint8_t>(side.isolated + t.isolated);
        side.doubled = static_cast<uint8_t>(side.doubled + t.doubled);
        side.exposed = static_cast<uint8_t>(side.exposed + t.exposed);
    }
    side.placementValue = static_cast<int16_t>(value);
    side.badBishopBase[0] = static_cast<uint8_t>(badBishop[0]);
    side.badBishopBase[1] = static_cast<uint8_t>(badBishop[1]);
    return side;
}

// An attack signature counts each kind of attacker in a field of its own,
// and four attackers in one field carry into the next. A carry reaches the
// pawn count only through the knights' field, which takes at least three
// knights of the side on the square (four, or three and a carry from the
// bishops' field, which holds at most four bishops and one carry from the
// rooks'). With fewer knights the attack maps' pawn counts are the
// placement's.
bool MoreThanTwo(unsigned mask)
{
    mask &= mask - 1;
    mask &= mask - 1;
    return mask != 0;
}

bool PawnCountsMayCarry()
{
    const EngineBoard& b = g_board;
    return MoreThanTwo(b.knightSlots[kWhite] & b.slotMask[kWhite]) ||
        MoreThanTwo(b.knightSlots[kBlack] & b.slotMask[kBlack]);
}

// The shape with the pawn counts of the attack maps, as the terms have
// always read them.
PawnShapeEntry ShapeFromAttackMaps(uint64_t white, uint64_t black)
{
    PawnShapeEntry entry{~white, ~black, {}};
    entry.side[kWhite] = SideShape<kWhite>(FilesOf<kWhite>(white, black), white, AttackMapAttacks<kWhite>{});
    entry.side[kBlack] = SideShape<kBlack>(FilesOf<kBlack>(black, white), black, AttackMapAttacks<kBlack>{});
    return entry;
}

template <int C>
[[gnu::always_inline]] inline SideContext ContextOf(bool whiteToMove, bool blackToMove)
{
    constexpr int c = C, o = C ^ 1;
    const EngineBoard& b = g_board;
    SideContext s; // every field is set below
    s.c = c;
    s.o = o;
    s.kingSquare = b.pieceList[c][0];
    s.enemyKing = b.pieceList[o][0];
    const bool kingMoved = b.movedFlag[s.kingSquare] != 0;
    s.enemyHeavy = HasHeavyPiece(o);
    const unsigned castlingFiles = kingMoved ? 0 : CastlingSideFiles(c);
    s.castlingFiles = castlingFiles;
    s.enemyPhase = PhasePoints(o);
    s.mover = (o == kWhite ? whiteToMove : blackToMove) ? 1 : 0;
    s.endgameWeightHalf = g_eval.endgameWeightHalf;
    s.endgameWeightQuarter = g_eval.endgameWeightQuarter;
    s.endgameWeightEighth = g_eval.endgameWeightEighth;
    s.kingWingCode = g_eval.kingWingCode[c];
    const int ownPhase = PhasePoints(c);
    s.stormFiles = ownPhase >= 17 && s.kingWingCode != 4 ? g_eval.farWingFiles[c] : 0;
    s.stormShift = s.kingWingCode + (ownPhase - 17) / 8;
    // Bits 0-9 the shelter, 10 storms past pawns only, 11-15 the storm shift,
    // 16-23 the storm files, 24-31 the game phase (1 to 16).
    uint32_t context = static_cast<uint32_t>(g_eval.gamePhase) << 24;
    if (s.enemyPhase >= 13) context |= castlingFiles ? 0x100u | castlingFiles : 0x200u | ZoneCentre(s.kingSquare);
    if (s.stormFiles) {
        // An own phase of 17 to 255 and a wing code of 0 to 2 give a storm
        // shift of 0 to 31.
        const bool pastPawnsOnly = kVariant121 ? s.kingWingCode != 0 : s.kingWingCode == 2;
        context |= uint32_t{pastPawnsOnly} << 10 | static_cast<uint32_t>(s.stormShift) << 11 | s.stormFiles << 16;
    }
    s.shelterAndStormContext = context;
    return s;
}

// Sum of the colour's pawn values from its shape, given the sum of its
// shelter and storm terms; sets the colour's bad-bishop counts.
template <int C>
[[gnu::always_inline]] inline int SidePawns(const PawnShapeSide& shape, const SideContext& s, int shelterAndStorm)
{
    const EngineBoard& b = g_board;
    int sum = shape.placementValue + CountedTerms(s, shape.isolated, shape.doubled, shape.exposed) -
        HomeBishopsBlocked<C>() + shelterAndStorm;
    // Every pawn's square value and blocked-front extra first, with no
    // branch on the pawn; then the few pawns whose terms read more.
    uint32_t blockedExtras = 0;
    uint8_t bitOfPlace[8];
    int place = 0;
    // Unsigned indices here spare the compiler zero and sign extensions.
    const int16_t* pawnSquareValues = &PieceSquareEntry(kPawn, C, 0);
    for (uint64_t pawns = PawnPlacement(C); pawns; pawns &= pawns - 1, ++place) {
        const auto bit = static_cast<unsigned>(__builtin_ctzll(pawns));
        const std::size_t sq = kSquareOfPlacementBit[bit];
        const std::size_t front = C == kWhite ? sq + 8 : sq - 8;
        sum += pawnSquareValues[sq];
        blockedExtras += kBlockedFrontExtra[sq] & kBlockedFrontMask[b.pieceKind[front]];
        bitOfPlace[place & 7] = static_cast<uint8_t>(bit);
    }
    // Passed pawns one step from promotion record their threats in the
    // order of their slots, highest first; the others add up in any order.
    unsigned lastStepPassers = 0;
    uint16_t lastStepTraits[16];
    for (unsigned places = shape.readsMorePlaces; places; places &= places - 1) {
        const auto readsMore = static_cast<unsigned>(__builtin_ctz(places));
        const uint16_t traits = shape.traits[readsMore];
        const int bit = bitOfPlace[readsMore];
        if (traits & pawn_trait::kLastStepPasser) {
            const uint32_t slotBit = b.slotBitOfSquare[kSquareOfPlacementBit[bit]];
            lastStepPassers |= slotBit;
            lastStepTraits[LowestSlot(slotBit)] = traits;
            continue;
        }
        sum += BoardTerms<C>(s, bit, traits);
    }
    FOR_EACH_SLOT_DOWN(slot, lastStepPassers)
    {
        sum += BoardTerms<C>(s, PlacementBitOf(b.pieceList[C][slot]), lastStepTraits[slot]);
    }
    // The counts are bytes and wrap like them.
    g_eval.badBishopCount[C][0] = static_cast<uint8_t>(shape.badBishopBase[0] + (blockedExtras & 0xFFFF));
    g_eval.badBishopCount[C][1] = static_cast<uint8_t>(shape.badBishopBase[1] + (blockedExtras >> 16));
    return sum;
}

// Sum of the shelter and storm terms of the colour's pawns.
template <int C>
int ShelterAndStormSum(const PawnShapeSide& shape, const SideContext& s)
{
    const Shelter shelter = ShelterOf<C>(s);
    if (!shelter.pawns && !s.stormFiles) return 0;
    int sum = 0, place = 0;
    for (uint64_t pawns = PawnPlacement(C); pawns; pawns &= pawns - 1, ++place)
        sum += ShelterAndStorm<C>(s, shelter, __builtin_ctzll(pawns), shape.traits[place]);
    return sum;
}

// Computes the shelter and storm sums of both sides into the context table's
// entry. Kept out of line: most evaluations find theirs.
[[gnu::noinline]] void FillShelterAndStorm(PawnContextEntry& entry, const PawnShapeEntry& shape,
                                           const SideContext& white, const SideContext& black)
{
    entry.whiteKey = shape.whiteKey;
    entry.blackKey = shape.blackKey;
    entry.context[kWhite] = white.shelterAndStormContext;
    entry.context[kBlack] = black.shelterAndStormContext;
    entry.sum[kWhite] = ShelterAndStormSum<kWhite>(shape.side[kWhite], white);
    entry.sum[kBlack] = ShelterAndStormSum<kBlack>(shape.side[kBlack], black);
}

// The pawn terms of both sides from the shape of the current placement and
// the sums of their shelter and storm terms; sets the bad-bishop counts.
int PawnTotal(const PawnShapeEntry& shape, const SideContext& white, const SideContext& black, int whiteShelterAndStorm,
              int blackShelterAndStorm)
{
    int total = SidePawns<kWhite>(shape.side[kWhite], white, whiteShelterAndStorm);
    total -= SidePawns<kBlack>(shape.side[kBlack], black, blackShelterAndStorm);
    const int side = g_eval.searchSide;
    const int half = (g_eval.badBishopCount[side][0] + g_eval.badBishopCount[side][1]) / 2;
    total += side == kWhite ? -half : half;
    return total;
}

// The pawn terms with the shelter and storm terms computed afresh: for
// shapes the context table may not stand in for.
int PawnsOfShape(const PawnShapeEntry& shape, bool whiteToMove, bool blackToMove)
{
    const SideContext white = ContextOf<kWhite>(whiteToMove, blackToMove);
    const SideContext black = ContextOf<kBlack>(whiteToMove, blackToMove);
    return PawnTotal(shape, white, black, ShelterAndStormSum<kWhite>(shape.side[kWhite], white),
                     ShelterAndStormSum<kBlack>(shape.side[kBlack], black));
}

template <int C>
int SinglePawnValue(int square, bool whiteToMove, bool blackToMove)
{
    const uint64_t own = PawnPlacement(C), enemy = PawnPlacement(C ^ 1);
    const PawnTraits t =
        TraitsOf<C>(FilesOf<C>(own, enemy), AttackMapAttacks<C>{}, FileOf(square), RelativeRank(C, square));
    const SideContext s = ContextOf<C>(whiteToMove, blackToMove);
    const int file = FileOf(square);
    const bool homeCentrePawn = RelativeRank(C, square) == 1 && (file == 3 || file == 4);
    const int homeBishop = homeCentrePawn ? HomeBishopBlocked<C>(file) : 0;
    return PawnValue<C>(s, PlacementBitOf(square), t.traits) - homeBishop + t.placementValue +
        CountedTerms(s, t.isolated ? 1 : 0, t.doubled ? 1 : 0, t.exposed);
}

} // namespace

namespace {

// Lookups in the pawn tables land anywhere in their 1.2 MB; in 4 KB pages
// most of them also miss the TLB. One 2 MB huge page holds both tables.
struct PawnTables {
    PawnShapeCache shapes;
    PawnContextCache contexts;
};
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
static_assert(sizeof(PawnTables) <= kHugePageBytes);

// Where the tables live when the block cannot be had: zeroed storage of the
// library itself, in small pages. A failed allocation at load must not end
// the host program, and left untouched this storage costs no memory.
PawnTables g_fallbackPawnTables;

PawnTables* NewPawnTables()
{
    // The advice must come before the first write: that write's fault picks
    // the page size. Without huge pages the block works in small ones.
    void* block = std::aligned_alloc(kHugePageBytes, kHugePageBytes);
    if (!block) return &g_fallbackPawnTables;
    madvise(block, kHugePageBytes, MADV_HUGEPAGE);
    return new (block) PawnTables;
}

// Frees the block when the engine library is unloaded.
struct FreePawnTables {
    void operator()(PawnTables* tables) const
    {
        if (tables == &g_fallbackPawnTables) return;
        tables->~PawnTables();
        std::free(tables);
    }
};

const std::unique_ptr<PawnTables, FreePawnTables> g_pawnTables{NewPawnTables()};

} // namespace

PawnShapeCache& g_pawnShapes = g_pawnTables->shapes;
PawnContextCache& g_pawnContexts = g_pawnTables->contexts;

PawnShapeEntry ComputePawnShape(uint64_t white, uint64_t black)
{
    PawnShapeEntry entry{~white, ~black, {}};
    const PawnFiles whiteFiles = FilesOf<kWhite>(white, black), blackFiles = FilesOf<kBlack>(black, white);
    entry.side[kWhite] = SideShape<kWhite>(whiteFiles, white, PlacementAttacks{whiteFiles});
    entry.side[kBlack] = SideShape<kBlack>(blackFiles, black, PlacementAttacks{blackFiles});
    return entry;
}

void PawnSupportAndAttack(int colour, int square, int support[8], int attack[8])
{
    const int file = FileOf(square), enemy = Enemy(colour);
    auto entry = [&](int f) {
        return kPawnSupportTable[PawnSupportIndex(RelativeFileRanks(colour, colour, f),
                                                  RelativeFileRanks(colour, enemy, f))];
    };
    const NeighbourCounts counts{entry(file - 1), entry(file + 1)};
    for (int k = 0; k < 8; ++k) {
        support[k] = counts.Support(k);
        attack[k] = counts.Attack(k);
    }
}

int EvalSinglePawn(int square, bool whiteToMove, bool blackToMove)
{
    const int colour = g_board.pieceColour[square];
    uint8_t& badBishop = g_eval.badBishopCount[colour][IsDark(square) ? 1 : 0];
    if (colour == kWhite) {
        badBishop = static_cast<uint8_t>(badBishop + BadBishopShare<kWhite>(square));
        return SinglePawnValue<kWhite>(square, whiteToMove, blackToMove);
    }
    badBishop = static_cast<uint8_t>(badBishop + BadBishopShare<kBlack>(square));
    return SinglePawnValue<kBlack>(square, whiteToMove, blackToMove);
}

int EvalPawns(bool whiteToMove, bool blackToMove)
{
    const uint64_t white = PawnPlacement(kWhite), black = PawnPlacement(kBlack);
    if (PawnCountsMayCarry()) return PawnsOfShape(ShapeFromAttackMaps(white, black), whiteToMove, blackToMove);
    const SideContext whiteSide = ContextOf<kWhite>(whiteToMove, blackToMove);
    const SideContext blackSide = ContextOf<kBlack>(whiteToMove, blackToMove);
    const uint32_t whiteContext = whiteSide.shelterAndStormContext, blackContext = blackSide.shelterAndStormContext;
    // Both tables are mostly out of the nearer caches here. The context
    // entry's slot follows from the placements and contexts alone, so its
    // load starts before the shape entry is read and the two misses overlap.
    PawnContextEntry& sums = g_pawnContexts.EntryFor(white, black, whiteContext, blackContext);
    __builtin_prefetch(&sums);
    const PawnShapeEntry& shape = CachedPawnShape(white, black);
    if (!sums.Holds(white, black, whiteContext, blackContext)) FillShelterAndStorm(sums, shape, whiteSide, blackSide);
    return PawnTotal(shape, whiteSide, blackSide, sums.sum[kWhite], sums.sum[kBlack]);
}

int EvalPawnsUncached(bool whiteToMove, bool blackToMove)
{
    const uint64_t white = PawnPlacement(kWhite), black = PawnPlacement(kBlack);
    if (PawnCountsMayCarry()) return PawnsOfShape(ShapeFromAttackMaps(white, black), whiteToMove, blackToMove);
    return PawnsOfShape(ComputePawnShape(white, black), whiteToMove, blackToMove);
}

const PawnShapeEntry& CachedPawnShape(uint64_t white, uint64_t black)
{
    PawnShapeEntry& entry = g_pawnShapes.EntryFor(white, black);
    if (!entry.Holds(white, black)) entry = ComputePawnShape(white, black);
    return entry;
}

} // namespace quendra
