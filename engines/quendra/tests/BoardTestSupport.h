// Helpers shared by the engine board tests: legal move lists by making and
// testing every generated move, and comparison with a fresh set-up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineTypes.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveGeneration.h"
#include "engines/quendra/MoveText.h"
#include "engines/quendra/PositionSetUp.h"

namespace quendra {

// The assertion needs a void function and on failure leaves only this one; the calling test runs
// on unless it checks for a fatal failure itself.
inline void SetUpFen(const std::string& fen)
{
    NewGameRecord();
    ASSERT_EQ(ParsePositionText(fen.c_str()), 1) << fen;
}

// Copies the moves out of the shared move stack, so that the list survives later generation.
// Without the check mark, moves compare equal whether or not the generator set it.
inline std::vector<EngineMove> ListAt(int ply, int count)
{
    std::vector<EngineMove> moves;
    for (int i = 0; i < count; ++i)
        moves.push_back(
            static_cast<EngineMove>(g_board.moveStack[g_board.listStart[ply] + i].move & ~kMoveGivesCheckBit));
    return moves;
}

// Legal moves by making each pseudo-legal move of GenerateAllMoves.
inline std::vector<EngineMove> LegalMovesByMaking(int ply)
{
    // Remembered before any move is made: the test after MakeMove is about the side that moved,
    // not the one then to move.
    const int side = g_board.sideToMove;
    std::vector<EngineMove> legal;
    for (EngineMove move : ListAt(ply, GenerateAllMoves(ply, 0))) {
        MakeMove(move);
        if (!KingInCheck(side)) legal.push_back(move);
        UnmakeMove();
    }
    // Sorted, so that two lists compare equal whatever order the generator produced.
    std::sort(legal.begin(), legal.end());
    return legal;
}

// Keeps the order of the list and adds no separator of its own.
inline std::string MovesText(const std::vector<EngineMove>& moves)
{
    std::string text;
    for (EngineMove m : moves)
        text += MoveToText(m);
    return text;
}

// The state that must be equal after a make/unmake pair or to a fresh set-up.
struct BoardSnapshot {
    uint8_t kind[64], colour[64];
    uint32_t hash[2];
    int enPassant, side;
    int32_t material[2];
    uint32_t phase[2];
    int32_t hanging[2];
    int32_t enPrise[64];
    AttackEntry attacks[2][64];

    // Copies the values out of the global board, so a snapshot stays unchanged while moves are
    // made and can be compared afterwards.
    static BoardSnapshot Take()
    {
        BoardSnapshot s{};
        std::memcpy(s.kind, g_board.pieceKind, 64);
        std::memcpy(s.colour, g_board.pieceColour, 64);
        s.hash[0] = g_board.hashKey[0];
        s.hash[1] = g_board.hashKey[1];
        s.enPassant = g_board.enPassantSquare;
        s.side = g_board.sideToMove;
        for (int c = 0; c < 2; ++c) {
            s.material[c] = g_board.material[c];
            s.phase[c] = g_board.phaseWeight[c];
            s.hanging[c] = g_board.hangingTotal[c];
            std::memcpy(s.attacks[c], g_board.attackMap[c].entry, sizeof s.attacks[c]);
        }
        std::memcpy(s.enPrise, g_board.enPriseLoss, sizeof s.enPrise);
        return s;
    }

    // First difference, empty when equal. Slot bits depend on the slot
    // assignment, so they are compared only when `slots` is set.
    std::string Diff(const BoardSnapshot& o, bool slots) const
    {
        // Squares come before the totals: a misplaced piece would usually upset the hash and
        // material as well, and the square number says more about where to look.
        for (int sq = 0; sq < 64; ++sq) {
            if (kind[sq] != o.kind[sq] || colour[sq] != o.colour[sq]) return "piece on " + std::to_string(sq);
            if (enPrise[sq] != o.enPrise[sq]) return "en-prise loss on " + std::to_string(sq);
            for (int c = 0; c < 2; ++c) {
                const AttackEntry& a = attacks[c][sq];
                const AttackEntry& b = o.attacks[c][sq];
                // The slot counts must agree in either mode; `slots` asks in addition for the same
                // bits. It suits a make/unmake pair, while a fresh set-up may number the same
                // pieces differently.
                if (a.attackSignature != b.attackSignature || a.xrayWeight != b.xrayWeight ||
                    a.attackerCount != b.attackerCount || SlotCount(a.attackerSlots) != SlotCount(b.attackerSlots) ||
                    SlotCount(a.xraySlots) != SlotCount(b.xraySlots) ||
                    (slots && (a.attackerSlots != b.attackerSlots || a.xraySlots != b.xraySlots)))
                    return "attack entry of colour " + std::to_string(c) + " on " + std::to_string(sq);
            }
        }
        if (hash[0] != o.hash[0] || hash[1] != o.hash[1]) return "hash";
        if (enPassant != o.enPassant) return "en passant";
        if (side != o.side) return "side";
        for (int c = 0; c < 2; ++c) {
            if (material[c] != o.material[c]) return "material";
            if (phase[c] != o.phase[c]) return "phase";
            if (hanging[c] != o.hanging[c]) return "hanging total";
        }
        return {};
    }
};

// FEN of the current board (castling rights from the moved flags).
inline std::string CurrentFen()
{
    std::string fen;
    // FEN runs from the eighth rank down and from the a-file across, while square numbers start at
    // a1.
    for (int rank = 7; rank >= 0; --rank) {
        int gap = 0;
        for (int file = 0; file < 8; ++file) {
            int sq = rank * 8 + file;
            int kind = g_board.pieceKind[sq];
            if (!kind) {
                ++gap;
                continue;
            }
            // The empty squares counted so far go out before the piece letter: a lone white king
            // on e1 gives 4, K and, after the loop, 3.
            if (gap) fen += static_cast<char>('0' + gap);
            gap = 0;
            // The black letters stand six places after the white ones in the table.
            fen += kPieceLetters[kind + (g_board.pieceColour[sq] == kBlack ? 6 : 0)];
        }
        if (gap) fen += static_cast<char>('0' + gap);
        if (rank) fen += '/';
    }
    fen += g_board.sideToMove == kWhite ? " w " : " b ";
    std::string castling;
    for (int colour = 0; colour < 2; ++colour) {
        int king = g_board.pieceList[colour][0];
        for (int wing = 0; wing < 2; ++wing) {
            int rook = g_board.castlingRookSquare[colour][wing];
            // A right is written only while king and rook are both unmoved and a rook of this
            // colour still stands on its castling square; the flag alone would not notice a
            // captured rook.
            if (g_board.movedFlag[king] || g_board.pieceKind[rook] != kRook || g_board.pieceColour[rook] != colour ||
                g_board.movedFlag[rook])
                continue;
            // With custom castling the letter names the rook's file, so a rook on file 7 gives H;
            // otherwise wing 0 is K and wing 1 is Q. Black's letter is then made lower case.
            char letter = g_board.customCastling ? static_cast<char>('A' + FileOf(rook)) : (wing == 0 ? 'K' : 'Q');
            castling += colour == kWhite ? letter : static_cast<char>(letter - 'A' + 'a');
        }
    }
    fen += castling.empty() ? "-" : castling;
    fen += " ";
    // Zero can stand for no square, because square 0 is a1 and an en passant square lies on the
    // third or sixth rank.
    if (g_board.enPassantSquare) {
        fen += static_cast<char>('a' + FileOf(g_board.enPassantSquare));
        fen += static_cast<char>('1' + RankOf(g_board.enPassantSquare));
    } else {
        fen += "-";
    }
    // The move counters are constants, so positions that differ only in them give the same text.
    fen += " 0 1";
    return fen;
}

} // namespace quendra
