/*
 * Scores pawn structure, passed pawns and pawn endings into the middlegame and endgame sums of the
 * block's scratch area, with White's advantage positive. What depends on pawns alone is computed
 * once per pawn key and cached in a PawnHashEntry. Terms that depend on kings and pieces are added
 * afresh from the file sets in that entry. EvaluatePawnStructure must therefore run before the
 * passed pawn and race functions, which read the entry without checking it.
 */
#include "engines/skarrow/EngineGlobals.h"
#include "engines/skarrow/EvalTables.h"
#include "engines/skarrow/Evaluation.h"
#include "engines/skarrow/TranspositionTable.h"

#include <algorithm>
#include <cstring>

namespace skarrow {

namespace {

int Forward(int side) { return side == kWhite ? 8 : -8; }

// Number of `side`'s pawns that attack the square.
int PawnAttackers(const SearchBlock& block, int side, int square)
{
    // A pawn of the other side placed on the square would attack just the squares from which this
    // side's pawns attack it, hence the flipped index.
    return BitCount(g_tables.pawnAttacks[side ^ 1][square] & block.pieces[side][kPawn]);
}

// Mixes the key with the entry's contents, so an entry stored for another key, or one with altered
// words, fails the comparison. Word 0 is left out because storing the result in check must not
// change the next result. The entry must be at least 32 bytes long.
uint64_t EntryCheck(const PawnHashEntry& entry, uint64_t key)
{
    uint64_t words[4];
    std::memcpy(words, &entry, sizeof(words));
    return key ^ words[1] ^ words[2] ^ words[3];
}

// Collects the squares this side's pawns stand on or can advance to. A walk ends before a pawn of
// either colour, or before a square attacked by more enemy than own pawns; equal numbers let it go
// on.
Bitboard PawnSpan(const SearchBlock& block, int side)
{
    const int other = side ^ 1;
    const Bitboard allPawns = block.pieces[0][kPawn] | block.pieces[1][kPawn];
    Bitboard span = 0;
    for (Bitboard pawns = block.pieces[side][kPawn]; pawns; pawns &= pawns - 1) {
        int square = LowestBit(pawns);
        span |= SquareMask(square);
        for (square += Forward(side); square >= 0 && square < 64; square += Forward(side)) {
            if (allPawns & SquareMask(square)) break;
            if (PawnAttackers(block, other, square) > PawnAttackers(block, side, square)) break;
            span |= SquareMask(square);
        }
    }
    return span;
}

// Tells whether a pawn that is not passed could become so: its file is free of enemy pawns, and it
// has neighbours to support the advance.
bool IsCandidate(const SearchBlock& block, int side, int square, Bitboard span)
{
    const int other = side ^ 1;
    const Bitboard own = block.pieces[side][kPawn];
    const Bitboard enemy = block.pieces[other][kPawn];
    const Bitboard allPawns = own | enemy;
    const int file = FileOf(square);
    if (enemy & g_tables.fileMask[file]) return false;
    if (!(own & g_eval.adjacentFiles[file])) return false;
    if (PawnAttackers(block, other, square)) return false;
    // Ranks count from 0, so 6 is the last one before promotion. Testing it first keeps the square
    // in front on the board.
    if (RelativeRank(side, square) >= 6 || (allPawns & SquareMask(square + Forward(side)))) return false;
    int last = square;
    // Walks to the furthest square reached before a pawn blocks the way, stopping on rank 6 or on
    // the first square an enemy pawn attacks.
    for (;;) {
        const int next = last + Forward(side);
        if (allPawns & SquareMask(next)) break;
        last = next;
        if (RelativeRank(side, last) == 6 || PawnAttackers(block, other, last)) break;
    }
    // Counts squares of the span from which an own pawn could guard that point, so helpers that
    // still have to advance are included.
    const int defenders = BitCount(span & g_tables.pawnAttacks[other][last]);
    if (PawnAttackers(block, other, last) > defenders) return false;
    const int beyond = last + Forward(side);
    return beyond < 0 || beyond > 63 || !(g_eval.passedMask[side][beyond] & enemy);
}

} // namespace

// Adds to the entry instead of setting it, so the caller must clear it once and then call for both
// sides.
void EvaluatePawns(SearchBlock& block, int side, PawnHashEntry& entry)
{
    const int other = side ^ 1;
    const Bitboard own = block.pieces[side][kPawn];
    const Bitboard enemy = block.pieces[other][kPawn];
    const Bitboard span = PawnSpan(block, side);
    int middlegame = 0;
    int endgame = 0;
    for (Bitboard pawns = own; pawns; pawns &= pawns - 1) {
        const int square = LowestBit(pawns);
        const int file = FileOf(square);
        const int rank = RelativeRank(side, square);
        const Bitboard fileMask = g_tables.fileMask[file];
        entry.pawnFiles[side] |= static_cast<uint8_t>(1 << file);
        const int table = g_eval.pawnSquare[RelativeSquare(side, square)];
        middlegame += table;
        endgame += table;
        // No own pawn on a neighbouring file: 12 and 18 off, and with no enemy pawn on the file 18
        // and 27 in all.
        if (!(own & g_eval.adjacentFiles[file])) {
            middlegame -= 12;
            endgame -= 18;
            if (!(enemy & fileMask)) {
                middlegame -= 6;
                endgame -= 9;
            }
        } else {
            // Looks for a square ahead within the span where own pawns guard at least once and no
            // less often than enemy pawns attack. A pawn that can get there is not weak.
            const Bitboard aheadOnFile = g_eval.passedMask[side][square] & fileMask & span;
            bool sound = false;
            for (Bitboard ahead = aheadOnFile; ahead && !sound; ahead &= ahead - 1) {
                const int s = LowestBit(ahead);
                const int defenders = PawnAttackers(block, side, s);
                sound = defenders >= 1 && defenders >= PawnAttackers(block, other, s);
            }
            // The second way out is an own pawn that can come up beside it, found as a span square
            // from which this pawn would be guarded.
            if (!sound && !(span & g_tables.pawnAttacks[other][square])) {
                middlegame -= 16;
                endgame -= 24;
                if (!(enemy & fileMask)) middlegame -= 8;
            }
            // Charged to each pawn on the file, so a pair costs 10 and 12 together.
            if (BitCount(own & fileMask) > 1) {
                middlegame -= 5;
                endgame -= 6;
            }
            if (own & g_tables.besideSquares[square]) {
                middlegame += 4;
                endgame += 8;
            }
        }
        if (!(g_eval.passedMask[side][square] & enemy)) {
            // Only the file is noted here. The score depends on kings and pieces, which the pawn
            // key does not cover, so EvaluatePassedPawns adds it later.
            entry.passedFiles[side] |= static_cast<uint8_t>(1 << file);
        } else if (IsCandidate(block, side, square, span)) {
            entry.candidateFiles[side] |= static_cast<uint8_t>(1 << file);
            middlegame += kCandidateMg[rank];
            endgame += kCandidateEg[rank];
        }
        // A pawn on its sixth rank, stopped by an enemy pawn, may still break through with help
        // from a neighbour diagonally behind. For White on b6 (41) with Black on b7, way 0 looks
        // at c6 (42) - 8 = 34, c5. The bonus is given once, even if both sides qualify.
        if (rank == 5 && (enemy & SquareMask(square + Forward(side)))) {
            for (int way = 0; way < 2; ++way) {
                const int neighbour = way == 0 ? file + 1 : file - 1;
                if (neighbour < 0 || neighbour > 7) continue;
                const int behind = SquareOf(neighbour, RankOf(square)) - Forward(side);
                if ((own & SquareMask(behind)) && !(enemy & g_eval.hiddenPassed[side][file][way])) {
                    endgame += 40;
                    break;
                }
            }
        }
    }
    entry.middlegame += SideSign(side) * middlegame;
    entry.endgame += SideSign(side) * endgame;
}

// Looks first at the copy kept in the scratch area, then at the pawn hash slot, and computes only
// if neither fits the key. The scores are added on every call, so the caller must reset the sums
// between evaluations.
void EvaluatePawnStructure(SearchBlock& block)
{
    EvalScratch& eval = block.eval;
    const uint64_t key = block.pawnHashKey;
    if (!(eval.pawnEntryValid && eval.pawnEntryKey == key)) {
        PawnHashEntry* slot = g_hash.pawnEntries ? &g_hash.pawnEntries[key & g_hash.pawnMask] : nullptr;
        if (slot) eval.pawnEntry = *slot;
        if (!slot || slot->check != EntryCheck(*slot, key)) {
            PawnHashEntry& entry = eval.pawnEntry;
            // Needed because EvaluatePawns only adds and sets bits, and the copied slot may hold
            // another position's values.
            std::memset(&entry, 0, sizeof(entry));
            EvaluatePawns(block, kBlack, entry);
            EvaluatePawns(block, kWhite, entry);
            // Shelter is stored for kings on the b, d, e and g files instead of the actual king
            // square, so the entry stays valid when a king moves. Values are capped at 255 to fit
            // a byte.
            static constexpr int kShelterFiles[4] = {1, 3, 4, 6};
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < 4; ++i)
                    entry.shelter[side][i] =
                        static_cast<uint8_t>(std::min(KingShelter(block, kShelterFiles[i], side), 255));
            // Must come after the other fields are filled, since the check is taken over them.
            entry.check = EntryCheck(entry, key);
            if (slot) *slot = entry;
        }
        // Without a pawn hash the copy is not kept: every call computes anew.
        eval.pawnEntryKey = key;
        eval.pawnEntryValid = slot != nullptr;
    }
    eval.middlegame += eval.pawnEntry.middlegame;
    eval.endgame += eval.pawnEntry.endgame;
}

void EvaluatePassedPawns(SearchBlock& block, int side)
{
    const int other = side ^ 1;
    const Bitboard own = block.pieces[side][kPawn];
    const Bitboard occupancy = block.pieces[0][0] | block.pieces[1][0];
    const uint8_t passed = block.eval.pawnEntry.passedFiles[side];
    int middlegame = 0;
    int endgame = 0;
    for (int file = 0; file < 8; ++file) {
        if (!(passed >> file & 1)) continue;
        const Bitboard onFile = own & g_tables.fileMask[file];
        if (!onFile) continue;
        // Of several pawns on a passed file only the foremost is scored: the highest bit for
        // White, the lowest for Black.
        const int square = side == kWhite ? HighestBit(onFile) : LowestBit(onFile);
        const int rank = RelativeRank(side, square);
        const int front = square + Forward(side);
        middlegame += kPassedMg[rank];
        endgame += kPassedEg[rank];
        if (g_tables.connectedSquares[square] & own) {
            middlegame += kConnectedPassed[rank];
            endgame += 3 * kConnectedPassed[rank];
        }
        if (block.rooksQueens) {
            const Bitboard behind = g_tables.rays[DirectionIndex(-Forward(side))][square] & occupancy;
            if (behind) {
                // The nearest man behind the pawn decides. For White the squares behind have lower
                // numbers, so the nearest is the highest bit.
                const int first = side == kWhite ? HighestBit(behind) : LowestBit(behind);
                // An own rook behind the pawn supports its advance and earns 10 and 36; an enemy
                // rook there costs the same. Any other man in between hides the rook.
                if (block.board[first] == SideSign(side) * kRook) {
                    middlegame += 10;
                    endgame += 36;
                } else if (block.board[first] == -SideSign(side) * kRook) {
                    middlegame -= 10;
                    endgame -= 36;
                }
            }
        }
        if (front >= 0 && front < 64) {
            // An enemy man in front costs the full amount, an own man half, as it can step aside.
            if (block.pieces[other][0] & SquareMask(front)) {
                middlegame -= kBlockedPassed[rank];
                endgame -= kBlockedPassed[rank];
            } else if (block.pieces[side][0] & SquareMask(front)) {
                middlegame -= kBlockedPassed[rank] / 2;
                endgame -= kBlockedPassed[rank] / 2;
            }
            // Rewards an own king nearer to the square in front than the enemy king: distances of
            // 2 and 5 give 3 times the rank's weight, and the reverse gives a minus.
            endgame += (KingDistance(block.kingSquare[other], front) - KingDistance(block.kingSquare[side], front)) *
                kKingDistancePassed[rank];
        }
    }
    // Indexed by two sets of files, the passed ones and those of the enemy pawns, and counted once
    // per side.
    if (g_eval.outsidePassed[passed][block.eval.pawnEntry.pawnFiles[other]]) {
        middlegame += 20;
        endgame += 60;
    }
    block.eval.middlegame += SideSign(side) * middlegame;
    block.eval.endgame += SideSign(side) * endgame;
}

// Adds a large endgame bonus when a pawn decides the game. A win against a bare king returns at
// once, so the race below is not scored on top of it.
void EvaluatePawnRace(SearchBlock& block, int sideToMove)
{
    EvalScratch& eval = block.eval;
    const bool noPieces = block.pieceCount[0][0] == 0 && block.pieceCount[1][0] == 0;
    // King and pawns against a bare king.
    for (int side = 0; side < 2 && noPieces; ++side) {
        const int other = side ^ 1;
        if (!block.pieces[side][kPawn] || block.pieces[other][kPawn]) continue;
        const int king = block.kingSquare[side];
        const int enemyKing = block.kingSquare[other];
        for (Bitboard pawns = block.pieces[side][kPawn]; pawns; pawns &= pawns - 1) {
            const int pawn = LowestBit(pawns);
            const int kingRank = RelativeRank(side, king);
            const int pawnRank = RelativeRank(side, pawn);
            // The rules below apply only with the own king in front of the pawn.
            if (kingRank <= pawnRank) continue;
            const int file = FileOf(pawn);
            bool wins = false;
            if (file >= 1 && file <= 6) {
                if (KingDistance(king, pawn) < KingDistance(enemyKing, pawn)) {
                    // Two ranks ahead of the pawn, or on the sixth rank, the king wins without the
                    // opposition.
                    if (kingRank - pawnRank >= 2 || kingRank == 5) {
                        wins = true;
                    } else {
                        int rankGap = std::abs(RankOf(king) - RankOf(enemyKing));
                        int fileGap = std::abs(FileOf(king) - FileOf(enemyKing));
                        if (rankGap < 2) {
                            wins = true;
                        } else {
                            // The side to move can spend its move to close an odd gap, so 3 counts
                            // as 2. With kings on e4 and e7 and a pawn on e3, White to move wins
                            // (gap 2), but with Black to move the gap stays 3 and the test fails.
                            if (side == sideToMove) {
                                rankGap &= ~1;
                                fileGap &= ~1;
                            }
                            wins = rankGap % 2 == 0 && fileGap % 2 == 0;
                        }
                    }
                }
            } else {
                // A rook pawn needs its king on the b or g file and nearer to the promotion corner
                // than the enemy king; otherwise the defender may hold the corner.
                const int corner = SquareOf(file, side == kWhite ? 7 : 0);
                const int needed = file == 0 ? 1 : 6;
                wins = FileOf(king) == needed && KingDistance(king, corner) < KingDistance(enemyKing, corner);
            }
            if (wins) {
                eval.endgame += SideSign(side) * 525;
                return;
            }
        }
    }

    // The race: the fastest passed pawn the enemy king can not catch.
    int count[2] = {8, 8};
    bool flag[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        const int other = side ^ 1;
        if (block.pieceCount[other][0] != 0) continue;
        const uint8_t passed = eval.pawnEntry.passedFiles[side];
        const int enemyKing = block.kingSquare[other];
        for (int file = 0; file < 8; ++file) {
            if (!(passed >> file & 1)) continue;
            const Bitboard onFile = block.pieces[side][kPawn] & g_tables.fileMask[file];
            if (!onFile) continue;
            const int pawn = side == kWhite ? HighestBit(onFile) : LowestBit(onFile);
            const int rank = RelativeRank(side, pawn);
            int moves = 7 - rank;
            const Bitboard ahead = g_eval.passedMask[side][pawn] & g_tables.fileMask[file];
            // The own king in the way costs one move to step aside. On an edge file the 100 lifts
            // the count above 8, so the minimum below ignores the pawn.
            if (ahead & block.pieces[side][kKing]) moves += (file == 0 || file == 7) ? 100 : 1;
            // The double step saves a move: from rank 1 it takes 7 - 1 - 1 = 5.
            if (rank == 1) --moves;
            const Bitboard* area = g_eval.catchArea[side][pawn];
            const bool caughtIfPawnSideMoves = (area[1] & SquareMask(enemyKing)) != 0;
            const bool caughtIfOtherMoves = (area[0] & SquareMask(enemyKing)) != 0;
            // Set when the catch depends on who is to move, which makes the result too close to
            // rely on.
            flag[side] = caughtIfPawnSideMoves != caughtIfOtherMoves;
            const bool caught = sideToMove == side ? caughtIfPawnSideMoves : caughtIfOtherMoves;
            if (!caught) count[side] = std::min(count[side], moves);
        }
        count[side] = std::min(count[side], 8);
    }
    const int w = count[kWhite];
    const int b = count[kBlack];
    if ((w == 8 && b == 8) || (flag[kWhite] && flag[kBlack])) return;
    // A faster pawn earns more: 5 moves give 575 - 50 = 525. If both sides have a runner, the
    // smaller count scores only when the other side's flag is set and its own is not.
    if (w < 8 && b == 8)
        eval.endgame += 575 - 10 * w;
    else if (b < 8 && w == 8)
        eval.endgame -= 575 - 10 * b;
    else if (w < b && flag[kBlack] && !flag[kWhite])
        eval.endgame += 575 - 10 * w;
    else if (b < w && flag[kWhite] && !flag[kBlack])
        eval.endgame -= 575 - 10 * b;
}

} // namespace skarrow
