#pragma once
// Builds a tree-format book from games: every position of a game's first
// plies with the games that reached it, their results and the players'
// ratings, and the moves played from it with how often each was played.
// Positions are gathered in normalised form, so a position and its mirror
// images count together as the reader finds them.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace talvorn {

struct PagedBookBuildOptions {
    int m_maxPlies = 30; // moves from the first m_maxPlies positions of a game
    int m_minGames = 1;  // positions and moves of fewer games are left out
};

class CPagedBookBuilder {
public:
    explicit CPagedBookBuilder(PagedBookBuildOptions options = {});

    // result: 2 White won, 1 draw, 0 Black won, -1 unknown (counted as a game,
    // not as a result). Ratings of 0 or below are unknown.
    void AddGame(const CPosition& start, const std::vector<ChessMove>& moves, int result, int whiteElo, int blackElo);
    // Adds every game of the bytes of a PGN file; returns the number added.
    int AddPgnBytes(std::string_view bytes);

    int GetGameCount() const { return m_games; }
    // Writes the book (see CPagedBookWriter::Write); returns the number of
    // positions written.
    size_t Write(const std::wstring& vtgPath) const;

private:
    struct MoveCount {
        ChessMove m_move; // in the normalised position
        int32_t m_count = 0;
    };
    struct Node {
        std::array<uint8_t, 64> m_board{};
        int8_t m_castling = 0;
        int8_t m_enPassantFile = 0;
        int32_t m_games = 0;
        int32_t m_whiteWins = 0;
        int32_t m_blackWins = 0;
        int32_t m_draws = 0;
        int32_t m_ratedWhite = 0;
        int32_t m_ratedBlack = 0;
        int64_t m_whiteRatingSum = 0;
        int64_t m_blackRatingSum = 0;
        // Most positions see one move: it is kept without an allocation.
        MoveCount m_firstMove;
        std::vector<MoveCount> m_otherMoves;

        void Count(const ChessMove& move);
    };

    // A position key held by value: the map's keys need no allocation.
    struct NodeKey {
        std::array<uint8_t, 31> m_bytes{};
        uint8_t m_length = 0;
        friend bool operator==(const NodeKey&, const NodeKey&) = default;
    };
    struct NodeKeyHash {
        size_t operator()(const NodeKey& key) const
        {
            return std::hash<std::string_view>()(
                std::string_view(reinterpret_cast<const char*>(key.m_bytes.data()), key.m_length));
        }
    };

    Node* Visit(const CPosition& position, int result, int whiteElo, int blackElo, int& flags);

    PagedBookBuildOptions m_options;
    int m_games = 0;
    std::unordered_map<NodeKey, Node, NodeKeyHash> m_nodes;
};

} // namespace talvorn
