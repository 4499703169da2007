// Helpers of the evaluation tests: a fresh evaluation state for the current
// position, the colour flip of the board keeping every piece's slot, and the
// positions of real games.
#pragma once

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/Evaluation.h"
#include "engines/quendra/EvaluationTerms.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/tests/BoardTestSupport.h"

namespace quendra {

inline void MarkCheckOfSideToMove() { g_board.currentPly->flags = KingInCheck(g_board.sideToMove) ? kPlyInCheck : 0; }

// Search-start state for the current position, as a new search sees it.
inline void FreshEvaluationState()
{
    const int plyCount = g_board.plyCount;
    FreeEvalCache();
    g_eval = EvaluationState{};
    g_board.plyCount = plyCount;
    EvalMaterialBalance();
    PrepareEvaluation();
    ResetEvaluationForSearch(0, 0);
    MarkCheckOfSideToMove();
}

inline void SetUpForEvaluation(const std::string& fen)
{
    SetUpFen(fen);
    FreshEvaluationState();
}

// Full evaluation of the current position for the side to move.
inline int FullEvaluation() { return Evaluate(1, 1, -30000, 30000); }

// Mirrors the ranks and exchanges the colours; every piece keeps its slot
// (the other colour's slot of the same number), so that terms walking the
// slots in order meet the pieces in the mirrored order.
inline void FlipColoursKeepingSlots()
{
    EngineBoard& b = g_board;
    uint8_t kind[64], colour[64], moved[64];
    uint32_t slotBit[64];
    for (int sq = 0; sq < 64; ++sq) {
        kind[sq ^ 56] = b.pieceKind[sq];
        colour[sq ^ 56] = b.pieceColour[sq] == kNoColour ? kNoColour : static_cast<uint8_t>(b.pieceColour[sq] ^ 1);
        moved[sq ^ 56] = b.movedFlag[sq];
        slotBit[sq ^ 56] = b.slotBitOfSquare[sq];
    }
    std::memcpy(b.pieceKind, kind, 64);
    std::memcpy(b.pieceColour, colour, 64);
    std::memcpy(b.movedFlag, moved, 64);
    std::memcpy(b.slotBitOfSquare, slotBit, sizeof slotBit);
    uint8_t list[2][16];
    for (int c = 0; c < 2; ++c)
        for (int slot = 0; slot < 16; ++slot) {
            const int sq = b.pieceList[c][slot];
            const bool live = sq != 255 && (b.slotMask[c] >> slot & 1);
            list[c ^ 1][slot] = static_cast<uint8_t>(live ? sq ^ 56 : 255);
        }
    std::memcpy(b.pieceList, list, sizeof list);
    for (int c = 0; c < 2; ++c)
        for (int wing = 0; wing < 2; ++wing)
            b.castlingRookSquare[c][wing] ^= 56;
    std::swap(b.castlingRookSquare[0], b.castlingRookSquare[1]);
    if (b.enPassantSquare) b.enPassantSquare ^= 56;
    b.sideToMove ^= 1;
    RebuildPieceMasks();
    RebuildAttackMaps();
    std::memset(b.enPriseLoss, 0, sizeof b.enPriseLoss);
    b.hangingTotal[0] = b.hangingTotal[1] = 0;
    b.hangingSlots[0] = b.hangingSlots[1] = 0;
    b.dirtySlots[0] = b.dirtySlots[1] = 0xFFFF;
    UpdateHangingPieces();
    b.ownAttacks = &b.attackMap[b.sideToMove];
    b.enemyAttacks = &b.attackMap[Enemy(b.sideToMove)];
}

// FEN of a board given as 64 letters from a1 ('.' empty) and the side to move.
inline std::string FenOfSquares(const std::string& squares, int side)
{
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) {
            const char ch = squares[rank * 8 + file];
            fen += ch == '.' ? '1' : ch;
        }
        if (rank) fen += '/';
    }
    return fen + (side == kWhite ? " w - - 0 1" : " b - - 0 1");
}

inline std::string SharedDataPath(const std::string& relative)
{
    return std::string(TALVORN_SOURCE_DIR) + "/../shared/data/" + relative;
}

// Calls `visit` after every move of the main lines of the PGN file's games
// until it returns false or `maxPositions` positions were visited; returns the
// count, -1 when the file is absent.
inline long ForEachGamePosition(const std::string& path, long maxPositions, const std::function<bool()>& visit)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return -1;
    long visited = 0;
    std::string line, movetext;
    auto playGame = [&]() {
        NewGameRecord();
        int depth = 0;
        std::string token;
        auto flush = [&]() {
            if (token.empty() || depth) return token.clear(), true;
            std::string san = token;
            token.clear();
            const size_t dot = san.find_last_of('.');
            if (dot != std::string::npos) san = san.substr(dot + 1);
            if (san.empty() || san[0] == '$' || isdigit(static_cast<unsigned char>(san[0])) || san == "*") return true;
            while (!san.empty() && (san.back() == '+' || san.back() == '#' || san.back() == '!' || san.back() == '?'))
                san.pop_back();
            if (san == "O-O" || san == "O-O-O") {
                const char rank = g_board.sideToMove == kWhite ? '1' : '8';
                san = std::string("e") + rank + (san == "O-O" ? "g" : "c") + rank;
            }
            EngineMove move = ParseMoveText(san.c_str());
            if (!move || !ValidateMove(&move) || !MakeGameMove(g_board.sideToMove, move)) return false;
            LoadRootPly();
            ++visited;
            return visit() && visited < maxPositions;
        };
        bool going = true;
        for (size_t i = 0; i < movetext.size() && going; ++i) {
            const char ch = movetext[i];
            if (ch == '{') {
                const size_t end = movetext.find('}', i);
                i = end == std::string::npos ? movetext.size() : end;
            } else if (ch == '(') {
                going = flush();
                ++depth;
            } else if (ch == ')') {
                going = flush();
                --depth;
            } else if (isspace(static_cast<unsigned char>(ch))) {
                going = flush();
            } else {
                token += ch;
            }
        }
        if (going) flush();
        movetext.clear();
    };
    while (std::getline(file, line) && visited < maxPositions) {
        if (!line.empty() && line[0] == '[') {
            if (!movetext.empty()) playGame();
            continue;
        }
        movetext += line + ' ';
    }
    if (!movetext.empty() && visited < maxPositions) playGame();
    return visited;
}

// Plays `games` games of random legal moves from the initial position, at
// most `plies` moves each, calling `visit` after every move; returns the
// count of positions, -1 when a chosen move could not be made.
inline long ForEachRandomPlayoutPosition(unsigned seed, int games, int plies, const std::function<void()>& visit)
{
    std::mt19937 random(seed);
    long positions = 0;
    for (int game = 0; game < games; ++game) {
        SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (int ply = 0; ply < plies; ++ply) {
            const std::vector<EngineMove> legal = LegalMovesByMaking(0);
            if (legal.empty()) break;
            if (MakeGameMove(g_board.sideToMove, legal[random() % legal.size()]) != 1) return -1;
            LoadRootPly();
            ++positions;
            visit();
        }
    }
    return positions;
}

} // namespace quendra
