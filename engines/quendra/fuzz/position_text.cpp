// Feeds arbitrary bytes to the engine's position text parser and move list
// player, then checks that the board is still consistent: rebuilding the attack
// maps from the pieces gives the maps kept incrementally.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engines/quendra/AttackMaps.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/PositionSetUp.h"

using namespace quendra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('|');
    const std::string position = input.substr(0, split);
    const std::string moves = split == std::string::npos ? std::string() : input.substr(split + 1);
    NewGameRecord();
    ParsePositionText(position.c_str());
    ApplyMoveList(moves.c_str());
    // Every side keeps exactly one king and the side not to move is not in check.
    if (g_board.pieceKind[g_board.pieceList[kWhite][0]] != kKing) std::abort();
    if (g_board.pieceKind[g_board.pieceList[kBlack][0]] != kKing) std::abort();
    if (KingInCheck(Enemy(g_board.sideToMove))) std::abort();
    const AttackMap kept[2] = {g_board.attackMap[0], g_board.attackMap[1]};
    RebuildAttackMaps();
    for (int c = 0; c < 2; ++c)
        for (int sq = 0; sq < 64; ++sq)
            if (std::memcmp(&kept[c].entry[sq], &g_board.attackMap[c].entry[sq], sizeof(AttackEntry)) != 0)
                std::abort();
    return 0;
}
