// Material balance, game phase, the working piece-square tables of a search
// and the evaluation cache.
#include <cstdlib>
#include <cstring>

#include "engines/quendra/EngineState.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/EvaluationTables.h"
#include "engines/quendra/Geometry.h"

namespace quendra {

EvaluationState g_eval;

namespace {

// The cache entries written since the last clear (bit 31: Black's table), so
// that clearing after a short search zeroes those alone instead of both
// whole tables. A full log, or tables fresh from the host, clear everything.
constexpr uint32_t kCacheWriteLogCapacity = 1u << 15;
uint32_t g_cacheWriteLog[kCacheWriteLogCapacity];
uint32_t g_cacheWriteCount = 0;
bool g_cacheWhollyDirty = false;

int SideTerms(int colour)
{
    const int enemy = Enemy(colour);
    const int p = PawnCount(colour) > 8 ? 8 : PawnCount(colour);
    int term = 0;
    const int rooks = RookCount(colour);
    if (rooks >= 2)
        term += 2 * (kRookPawnTerm[p] - 21);
    else if (rooks == 1)
        term += kRookPawnTerm[p];
    if (BishopCount(colour) >= 2) term += BishopCount(enemy) ? kBishopPairAgainstBishop[p] : kBishopPairAlone[p];
    const int knights = KnightCount(colour);
    if (knights >= 2)
        term += 2 * kKnightPawnTerm[p] - 8 * RookCount(enemy);
    else if (knights == 1)
        term += kKnightPawnTerm[p] - 4 * RookCount(enemy);
    return term;
}

int TradeDownTerm(int pmW, int pmB)
{
    if (pmW == pmB) return 0;
    const int total = pmW + pmB;
    const int strong = pmW > pmB ? kWhite : kBlack;
    int pS = PawnCount(strong);
    int pO = PawnCount(Enemy(strong));
    if (pS > 4) {
        pO = pO - pS + 4 > 0 ? pO - pS + 4 : 0;
        pS = 4;
    }
    const int diff = pmW - pmB;
    int term = (pS * diff * 1024) / ((total + 1024) * (pO + 1));
    const int half = diff / 2;
    if (diff > 0 && term > half) term = half;
    if (diff < 0 && term < half) term = half;
    return term;
}

int OppositeBishopsTerm()
{
    if (BishopCount(kWhite) != 1 || BishopCount(kBlack) != 1) return 0;
    const int wb = g_board.pieceList[kWhite][HighestSlot(g_board.bishopSlots[kWhite] & g_board.slotMask[kWhite])];
    const int bb = g_board.pieceList[kBlack][HighestSlot(g_board.bishopSlots[kBlack] & g_board.slotMask[kBlack])];
    if (IsDark(wb) == IsDark(bb)) return 0;
    const int points = PhasePoints(kWhite);
    if (points != PhasePoints(kBlack) || points > 8) return 0;
    const int d = g_board.material[kBlack] - g_board.material[kWhite];
    int g = PawnCount(kWhite) - PawnCount(kBlack);
    if (g < 0) g = -g;
    if (points == 3) return g <= 1 ? d - (d >> 3) : g == 2 ? d - (d >> 2) : d >> 1;
    return g <= 1 ? d >> 1 : g == 2 ? d >> 2 : 0;
}

int PhaseOfPieceMaterial(int total) { return total <= 2604 ? 1 : total >= 8002 ? 16 : (total - 1858) / 384; }

void SetGamePhase(int phase)
{
    g_eval.gamePhase = phase;
    g_eval.halfGamePhase = phase >> 1;
    g_eval.endgameWeight = 17 - phase;
    g_eval.endgameWeightHalf = g_eval.endgameWeight >> 1;
    g_eval.endgameWeightQuarter = g_eval.endgameWeight >> 2;
    g_eval.endgameWeightEighth = g_eval.endgameWeight >> 3;
}

bool HoldsEnemyPawnAttack(int colour, int square)
{
    return (g_board.attackMap[Enemy(colour)].entry[square].attackSignature & 0x0c00) != 0;
}

// Distance sum of one pawn for the king attraction.
int PawnAttraction(int s, int colour, int pawn, bool moreOrEqualPawns)
{
    const int forward = PawnForward(colour);
    const int file = FileOf(pawn);
    const int promotionRank = colour == kWhite ? 7 : 0;
    int sum = 0;
    const uint8_t* files = g_board.pawnFiles[colour];
    if (!files[file] && !files[file + 2]) sum += ManhattanDistance(s, pawn);

    enum { kFree, kAttacked, kBlocked } status = kFree;
    int end = MakeSquare(file, promotionRank);
    for (int q = pawn + forward; RankOf(q) != promotionRank; q += forward) {
        if (g_board.pieceKind[q] == kPawn) {
            status = kBlocked;
            end = q;
            break;
        }
        if (HoldsEnemyPawnAttack(colour, q)) status = kAttacked;
    }
    const bool seventh = RelativeRank(colour, pawn) == 6;
    int target = pawn + forward;
    if (g_board.pieceKind[target] != kPawn && !seventh && moreOrEqualPawns) target += forward;
    switch (status) {
    case kFree:
        return sum + 2 * KingDistance(s, target) + KingDistance(s, end) + ManhattanDistance(s, target) +
            ManhattanDistance(s, end);
    case kAttacked: return sum + 2 * (KingDistance(s, target) + ManhattanDistance(s, target));
    default: return sum + KingDistance(s, target) + ManhattanDistance(s, target);
    }
}

void ApplyDevelopmentPenalties(int colour)
{
    const int base = colour == kWhite ? 0 : 56;
    if (g_eval.developedMinors[colour] >= 4 && g_board.plyCount > 16) return;
    PieceSquareEntry(kKnight, colour, base + 1) -= 14;
    PieceSquareEntry(kKnight, colour, base + 6) -= 17;
    PieceSquareEntry(kBishop, colour, base + 2) -= 8;
    PieceSquareEntry(kBishop, colour, base + 5) -= 8;
    int developed = 0;
    developed += g_board.pieceKind[base + 1] != kKnight;
    developed += g_board.pieceKind[base + 6] != kKnight;
    developed += g_board.pieceKind[base + 2] != kBishop;
    developed += g_board.pieceKind[base + 5] != kBishop;
    g_eval.developedMinors[colour] = static_cast<uint8_t>(developed);
}

// Pawn-storm settings: code 4 switches the storm off (13's default), 0 is a
// storm with both kings on one wing, 2 (13) or 1 (12.1) with the kings on
// opposite wings; 12.1 storms with code 2 by default. The far-wing files stay
// from the last search that set them.
void SetKingWings()
{
    constexpr uint8_t kDefaultCode = kVariant121 ? 2 : 4;
    constexpr uint8_t kOppositeWings = kVariant121 ? 1 : 2;
    g_eval.kingWingCode[kWhite] = g_eval.kingWingCode[kBlack] = kDefaultCode;
    if (g_eval.gamePhase <= 4) return;
    for (int c = 0; c < 2; ++c) {
        const int own = FileOf(g_board.pieceList[c][0]);
        const int other = FileOf(g_board.pieceList[Enemy(c)][0]);
        if (own <= 2) {
            g_eval.farWingFiles[c] = 0xE0;
            g_eval.kingWingCode[c] = other >= 5 ? kOppositeWings : 0;
        } else if (own >= 5) {
            g_eval.farWingFiles[c] = 0x07;
            g_eval.kingWingCode[c] = other <= 2 ? kOppositeWings : 0;
        }
    }
}

// 12.1's shelter for the colour's king on its square tables: around a king
// that has moved, or on the wing squares of its first three ranks.
void AddKingShelter(int colour, int square)
{
    const int phase = g_eval.gamePhase;
    if (phase <= 1) return;
    const int a = phase / 2 + phase, b = 2 * phase;
    const int king = g_board.pieceList[colour][0];
    const int file = FileOf(square);
    int add = 0;
    if (g_board.movedFlag[king]) {
        const int d = KingDistance(square, king);
        const int df = file > FileOf(king) ? file - FileOf(king) : FileOf(king) - file;
        if (d < 3 && (df < 2 || file == 0 || file == 7)) {
            const int k = (d > 0 ? d - 1 : 0) + (file == 2 || file == 5 ? 1 : 0);
            add = a >> k;
        }
    } else {
        const int r = RelativeRank(colour, square);
        if (r < 3) {
            if (file <= 1 || file == 5) add = a >> r;
            if (file >= 6) add = b >> r;
        }
    }
    PieceSquareEntry(kKing, colour, square) = static_cast<int16_t>(PieceSquareEntry(kKing, colour, square) + add);
}

// 12.1 measures its pieces' distances to the kings of the root once per
// search, in the square tables, and adds its bishop constant there.
void AddRootKingTropism(int square)
{
    const int wk = g_board.pieceList[kWhite][0], bk = g_board.pieceList[kBlack][0];
    const int knight = ManhattanDistance(square, wk) + ManhattanDistance(square, bk);
    for (int c = 0; c < 2; ++c) {
        PieceSquareEntry(kKnight, c, square) = static_cast<int16_t>(PieceSquareEntry(kKnight, c, square) - knight);
        PieceSquareEntry(kBishop, c, square) = static_cast<int16_t>(PieceSquareEntry(kBishop, c, square) + 12);
        const int enemyKing = c == kWhite ? bk : wk;
        PieceSquareEntry(kRook, c, square) =
            static_cast<int16_t>(PieceSquareEntry(kRook, c, square) - MinLineDistance(square, enemyKing));
        if (g_eval.developedMinors[c] == 4)
            PieceSquareEntry(kQueen, c, square) =
                static_cast<int16_t>(PieceSquareEntry(kQueen, c, square) + 8 - ManhattanDistance(square, enemyKing));
    }
}

void ChooseLoneKingTable()
{
    g_eval.loneKingTable = kLoneKingGeneral.data();
    constexpr uint32_t kKnightAndBishop = (1u << 4) | (1u << 6);
    for (int c = 0; c < 2; ++c) {
        if (PieceCountWord(c) != kKnightAndBishop || PieceCountWord(Enemy(c)) != 0) continue;
        const int bishop = g_board.pieceList[c][HighestSlot(g_board.bishopSlots[c] & g_board.slotMask[c])];
        g_eval.loneKingTable = IsDark(bishop) ? kLoneKingDarkCorner.data() : kLoneKingLightCorner.data();
    }
}

// What the material balance depends on: both sides' phase weights (piece
// counts and phase points) and material, and for 13 the square colours of
// the bishops when each side has one.
struct BalanceKey {
    uint32_t phaseWeight[2];
    int32_t material[2];
    uint32_t loneBishopColours; // 0, or 4 plus bit 0 (White's) and bit 1 (Black's) set on dark squares
};

// Aligned to 32 bytes so that an entry never spans two cache lines and its
// index scales by a shift.
struct alignas(32) BalanceEntry {
    BalanceKey key;
    int imbalance;
    int phase; // 0 marks an unused entry
};
static_assert(sizeof(BalanceEntry) == 32);

// Whether two keys differ, with one test instead of one per field.
bool KeysDiffer(const BalanceKey& a, const BalanceKey& b)
{
    const uint32_t differing = (a.phaseWeight[0] ^ b.phaseWeight[0]) | (a.phaseWeight[1] ^ b.phaseWeight[1]) |
        static_cast<uint32_t>(a.material[0] ^ b.material[0]) | static_cast<uint32_t>(a.material[1] ^ b.material[1]) |
        (a.loneBishopColours ^ b.loneBishopColours);
    return differing != 0;
}

BalanceKey CurrentBalanceKey()
{
    const EngineBoard& b = g_board;
    BalanceKey key{{b.phaseWeight[kWhite], b.phaseWeight[kBlack]}, {b.material[kWhite], b.material[kBlack]}, 0};
    if (!kVariant121 && BishopCount(kWhite) == 1 && BishopCount(kBlack) == 1) {
        const int wb = b.pieceList[kWhite][HighestSlot(b.bishopSlots[kWhite] & b.slotMask[kWhite])];
        const int bb = b.pieceList[kBlack][HighestSlot(b.bishopSlots[kBlack] & b.slotMask[kBlack])];
        key.loneBishopColours = 4u | (IsDark(wb) ? 1u : 0u) | (IsDark(bb) ? 2u : 0u);
    }
    return key;
}

BalanceEntry ComputeBalance(const BalanceKey& key)
{
    const int pmW = g_board.material[kWhite] - 128 * PawnCount(kWhite);
    const int pmB = g_board.material[kBlack] - 128 * PawnCount(kBlack);
    int imbalance = TradeDownTerm(pmW, pmB);
    if constexpr (kVariant121) {
        // 12.1 adds the piece-by-pawns values per piece and scales opposite
        // bishops in the positional sum; only the rook pair stays here.
        if (RookCount(kWhite) >= 2) imbalance -= 42;
        if (RookCount(kBlack) >= 2) imbalance += 42;
    } else {
        imbalance += SideTerms(kWhite) - SideTerms(kBlack);
        imbalance += OppositeBishopsTerm();
    }
    return {key, imbalance, PhaseOfPieceMaterial(pmW + pmB)};
}

// The balances met recently: the search goes back and forth between a few
// of them, and each is a pure function of its key.
BalanceEntry g_balanceCache[256];

BalanceEntry& BalanceCacheSlot(const BalanceKey& key)
{
    const uint32_t mix = (key.phaseWeight[kWhite] >> 16) * 0x9E3779B1u ^ (key.phaseWeight[kBlack] >> 16);
    return g_balanceCache[(mix * 0x85EBCA77u) >> 24];
}

// Out of line, and working the key out again: one call in ten needs it, and
// inlined, or handed the key, it makes the common path of the caller save
// registers and keep the key in memory.
[[gnu::noinline]] void RefillBalanceEntry(BalanceEntry& entry) { entry = ComputeBalance(CurrentBalanceKey()); }

} // namespace

// The balance for counts that differ from the last call's, from the recent
// ones or computed anew; kept out of line so that the common unchanged case
// stays a handful of instructions.
void UpdateMaterialBalance(uint32_t w, uint32_t b)
{
    g_eval.lastCountWords[kWhite] = w;
    g_eval.lastCountWords[kBlack] = b;
    const BalanceKey key = CurrentBalanceKey();
    BalanceEntry& entry = BalanceCacheSlot(key);
    if ((entry.phase == 0) | KeysDiffer(entry.key, key)) RefillBalanceEntry(entry);
    g_eval.materialImbalance = entry.imbalance;
    SetGamePhase(entry.phase);
}

void BlendPhaseTable(const int8_t* middlegame, const int8_t* endgame, int16_t* out)
{
    for (int s = 0; s < 64; ++s) {
        const auto sum = static_cast<int16_t>(middlegame[s] * g_eval.gamePhase + endgame[s] * g_eval.endgameWeight);
        out[s] = static_cast<int16_t>(sum >> 4);
    }
}

void BuildPieceSquareTables()
{
    for (int s = 0; s < 64; ++s) {
        PieceSquareEntry(kKnight, kWhite, s) = kKnightBase[s];
        PieceSquareEntry(kKnight, kBlack, s) = kKnightBase[s ^ 56];
        PieceSquareEntry(kQueen, kWhite, s) = kQueenBase[s];
        PieceSquareEntry(kQueen, kBlack, s) = kQueenBase[s ^ 56];
        PieceSquareEntry(kBishop, kWhite, s) = PieceSquareEntry(kBishop, kBlack, s) = kBishopBase[s];
        PieceSquareEntry(kRook, kWhite, s) = PieceSquareEntry(kRook, kBlack, s) = kRookBase[s];
        PieceSquareEntry(kPawn, kWhite, s) = PieceSquareEntry(kPawn, kBlack, s) = 0;
    }
    int16_t* whiteKing = &PieceSquareEntry(kKing, kWhite, 0);
    BlendPhaseTable(kKingMiddlegameBase.data(), kKingEndgameBase.data(), whiteKing);
    std::memcpy(&PieceSquareEntry(kKing, kBlack, 0), whiteKing, 64 * sizeof(int16_t));
    ApplyDevelopmentPenalties(kWhite);
    ApplyDevelopmentPenalties(kBlack);
}

void ComputeKingSquareFromPawns(int square)
{
    const int w = (g_eval.endgameWeight - 8) / 2 + 1;
    int sum = 0;
    for (int c = 0; c < 2; ++c) {
        const bool moreOrEqual = PawnCount(c) >= PawnCount(Enemy(c));
        FOR_EACH_SLOT_DOWN(slot, g_board.pawnSlots[c] & g_board.slotMask[c])
        sum += PawnAttraction(square, c, g_board.pieceList[c][slot], moreOrEqual);
    }
    const int pawns = PawnCount(kWhite) + PawnCount(kBlack);
    const int bonus = 6 * w - (sum * w) / pawns;
    PieceSquareEntry(kKing, kWhite, square) = static_cast<int16_t>(PieceSquareEntry(kKing, kWhite, square) + bonus);
    PieceSquareEntry(kKing, kBlack, square) = static_cast<int16_t>(PieceSquareEntry(kKing, kBlack, square) + bonus);
}

void PrepareEvaluation()
{
    g_eval.lastCountWords[kWhite] = g_eval.lastCountWords[kBlack] = 0;
    BuildPieceSquareTables();
    ChooseLoneKingTable();
    SetKingWings();
    const bool attraction = g_eval.gamePhase < 9 && PawnCount(kWhite) + PawnCount(kBlack) > 0;
    for (int s = 0; s < 64; ++s) {
        for (int c = 0; c < 2; ++c) {
            const int advance = kPawnAdvanceBase[c == kWhite ? s : s ^ 56];
            const int value = g_eval.endgameWeightHalf + (advance * (g_eval.halfGamePhase + 8)) / 16 - 8;
            PieceSquareEntry(kPawn, c, s) = static_cast<int16_t>(PieceSquareEntry(kPawn, c, s) + value);
        }
        if constexpr (kVariant121) {
            AddKingShelter(kWhite, s);
            AddKingShelter(kBlack, s);
            AddRootKingTropism(s);
        }
        if (attraction) ComputeKingSquareFromPawns(s);
    }
}

void ResetDevelopedMinors() { g_eval.developedMinors[kWhite] = g_eval.developedMinors[kBlack] = 0; }

void ResetEvaluationForSearch(int drawScoreWhite, int drawScoreBlack)
{
    g_eval.drawScore[kWhite] = drawScoreWhite;
    g_eval.drawScore[kBlack] = drawScoreBlack;
    for (int c = 0; c < 2; ++c) {
        g_eval.rootMaterial[c] = g_board.material[c];
        g_eval.lazyMargins[c][0] = 100;
        g_eval.lazyMargins[c][1] = -100;
    }
    g_eval.searchSide = g_board.sideToMove;
}

uint32_t ResizeEvalCache(uint32_t sizeKB)
{
    if (sizeKB * 64 == g_eval.cacheEntryCount && g_eval.cache[0]) return g_eval.cacheEntryCount;
    FreeEvalCache();
    if (sizeKB == 0) return 0;
    const size_t bytes = static_cast<size_t>(sizeKB) * 512;
    void* first = HostAllocateZeroed(1, bytes);
    if (!first) return 0;
    void* second = HostAllocateZeroed(1, bytes);
    if (!second) {
        HostFree(first);
        return 0;
    }
    g_eval.cache[0] = static_cast<EvalCacheEntry*>(first);
    g_eval.cache[1] = static_cast<EvalCacheEntry*>(second);
    g_cacheWriteCount = 0;
    g_cacheWhollyDirty = true;
    g_eval.cacheEntryCount = sizeKB * 64;
    g_eval.cacheMask = sizeKB * 32 - 1;
    return g_eval.cacheEntryCount;
}

void FreeEvalCache()
{
    HostFree(g_eval.cache[0]);
    HostFree(g_eval.cache[1]);
    g_eval.cache[0] = g_eval.cache[1] = nullptr;
    g_eval.cacheEntryCount = 0;
    g_eval.cacheMask = 0;
    g_cacheWriteCount = 0;
    g_cacheWhollyDirty = false;
}

void ClearEvalCache()
{
    if (!g_eval.cache[0]) return;
    if (g_cacheWhollyDirty) {
        const size_t bytes = static_cast<size_t>(g_eval.cacheMask + 1) * sizeof(EvalCacheEntry);
        std::memset(g_eval.cache[0], 0, bytes);
        std::memset(g_eval.cache[1], 0, bytes);
    } else {
        for (uint32_t i = 0; i < g_cacheWriteCount; ++i) {
            const uint32_t logged = g_cacheWriteLog[i];
            g_eval.cache[logged >> 31][logged & 0x7FFFFFFFu] = EvalCacheEntry{};
        }
    }
    g_cacheWriteCount = 0;
    g_cacheWhollyDirty = false;
}

void NoteEvalCacheWrite(int side, uint32_t index)
{
    if (g_cacheWhollyDirty) return;
    if (g_cacheWriteCount == kCacheWriteLogCapacity) {
        g_cacheWhollyDirty = true;
        return;
    }
    g_cacheWriteLog[g_cacheWriteCount++] = index | static_cast<uint32_t>(side) << 31;
}

} // namespace quendra
