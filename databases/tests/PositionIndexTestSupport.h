#pragma once
// Helpers of the position index tests: random games that share openings and
// transpose, every position of their trees, and the answers a replay of
// the games gives, to hold the index's answers against.

#include "core/chess/FindPosition.h"
#include "core/chess/Game.h"
#include "databases/HeaderSearchMask.h"
#include "databases/native/NativeAnnotations.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexStamp.h"

#include <random>
#include <set>
#include <string>
#include <vector>

namespace talvorn::positiontest {

// A random legal move, most often one of the first few generated, so that
// games share openings and transpose into each other.
inline ChessMove RandomMove(const CPosition& position, std::mt19937& random)
{
    CPosition copy = position;
    std::vector<ChessMove> moves;
    copy.GetLegalMoves(moves);
    if (moves.empty()) return ChessMove{};
    const size_t range = random() % 4 == 0 ? moves.size() : std::min<size_t>(moves.size(), 3);
    return moves[random() % range];
}

inline void PlayRandom(CGame& game, int plies, std::mt19937& random)
{
    for (int i = 0; i < plies; ++i) {
        const ChessMove move = RandomMove(game.GetCurrentPosition(), random);
        if (move.from == move.to) return;
        game.EnterMove(move);
    }
}

// Games from the start of 4 to 19 plies, every third with a variation
// (every sixth with one nested in it), White "White, A".
inline std::vector<CGame> RandomGames(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<CGame> games;
    for (int i = 0; i < count; ++i) {
        CGame game;
        CGameHeader header;
        header.m_white = L"White, A";
        header.m_black = L"Black, B";
        header.SetResult(GameResult::Draw);
        game.SetHeader(header);
        PlayRandom(game, 4 + static_cast<int>(random() % 16), random);
        if (i % 3 == 0 && game.GetMainLine().GetSize() > 3) {
            game.GoToNode(game.GetMainLine(), 1 + static_cast<int>(random() % 2));
            game.NewVariation(RandomMove(game.GetCurrentPosition(), random));
            PlayRandom(game, 2 + static_cast<int>(random() % 12), random);
            if (i % 6 == 0 && game.GetCurrentLine().GetSize() > 2) {
                game.GoToNode(game.GetCurrentLine(), 1);
                game.NewVariation(RandomMove(game.GetCurrentPosition(), random));
                PlayRandom(game, 3, random);
            }
        }
        game.GoToNode(game.GetMainLine(), 0);
        games.push_back(game);
    }
    return games;
}

// A key table's bytes but for the state of the games' files its stamp
// names (and the checksum over it), which differs between two copies of
// the same family.
inline std::string WithoutGameFilesStamp(std::string keyTable)
{
    const size_t at = kPositionStampOffset + 32;
    if (keyTable.size() >= at + 8) keyTable.replace(at, 8, 8, '\0');
    return keyTable;
}

inline std::string FenOf(const CPosition& position)
{
    const std::wstring fen = position.WriteFEN();
    return std::string(fen.begin(), fen.end());
}

// Every position of every game's tree, with a few that no game reaches.
inline std::vector<CPosition> TreePositions(const std::vector<CGame>& games)
{
    std::set<std::string> seen;
    std::vector<CPosition> positions;
    const auto add = [&](const CPosition& position) {
        if (seen.insert(FenOf(position)).second) positions.push_back(position);
    };
    for (const CGame& game : games) {
        CGame copy = game;
        std::vector<const CMoveNode*> nodes;
        NumberGameNodes(copy, nodes);
        for (int ordinal = 0; ordinal <= static_cast<int>(nodes.size()); ++ordinal) {
            copy.GoToNodeOrdinal(ordinal);
            add(copy.GetCurrentPosition());
        }
    }
    add(CPosition(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    add(CPosition(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
    return positions;
}

// The games whose move tree reaches the position, by replaying them all.
inline std::vector<int> Replayed(const std::vector<CGame>& games, const CPosition& position)
{
    std::vector<int> found;
    for (size_t number = 0; number < games.size(); ++number) {
        const CGame& game = games[number];
        if (FindPositionInLine(position, game.GetStartPosition(), game.GetMainLine(), true).first != nullptr)
            found.push_back(static_cast<int>(number));
    }
    return found;
}

inline std::vector<int> Searched(CNativeGameDatabase& database, const CPosition& position, const wchar_t* player = L"")
{
    CHeaderSearchMask mask;
    mask.m_white = player;
    mask.m_positionSearch = true;
    mask.m_position = position;
    const auto list = database.Search(mask);
    std::vector<int> found;
    for (int i = 0; i < list->GetCount(); ++i)
        found.push_back(list->GetAt(i));
    return found;
}

} // namespace talvorn::positiontest
