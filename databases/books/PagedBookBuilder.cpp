/*
 * Gathers statistics from games for each position and writes them as a paged book. AddPgnBytes
 * resolves the moves of each game and passes them to AddGame, which replays them, counting every
 * position through Visit and the move played from it through Node::Count. Positions are normalised
 * first, so equivalent ones share a node in m_nodes. Nodes accumulate over all calls, and the
 * minimum game count is applied only in Write, which leaves them unchanged.
 */
#include "databases/books/PagedBookBuilder.h"

#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "databases/books/PagedBookFormat.h"
#include "databases/books/PagedBookWriter.h"
#include "databases/native/PositionKey.h"

#include <algorithm>
#include <cwchar>

namespace talvorn {

namespace {

// 2 is a White win, 1 a draw, 0 a Black win and -1 anything else, such as "*". Visit relies on
// this scale when it swaps colours.
int ParseResult(std::wstring_view text)
{
    if (text == L"1-0") return 2;
    if (text == L"1/2-1/2") return 1;
    if (text == L"0-1") return 0;
    return -1;
}

// 0 stands for unrated: "2450" gives 2450, while "?", negative numbers and 5000 or more give 0.
int ParseElo(const std::wstring& text)
{
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    return value > 0 && value < 5000 ? static_cast<int>(value) : 0;
}

} // namespace

CPagedBookBuilder::CPagedBookBuilder(PagedBookBuildOptions options) : m_options(options) { }

// Counts one occurrence of a position and returns its node. The flags tell the caller how the
// position was normalised, so that the move can be converted the same way.
CPagedBookBuilder::Node* CPagedBookBuilder::Visit(const CPosition& position, int result, int whiteElo, int blackElo,
                                                  int& flags)
{
    PositionSetup normalised = position.GetSetup();
    flags = NormalisePagedBookPosition(normalised);
    NodeKey key;
    key.m_length = static_cast<uint8_t>(
        EncodeBookPositionKey(PositionKeySource{normalised.board, 0, normalised.castling, normalised.enPassantFile},
                              key.m_bytes.data(), key.m_bytes.size()));
    // Without a key the position cannot be stored; the caller gets null and skips its move.
    if (key.m_length == 0) return nullptr;
    auto [found, added] = m_nodes.try_emplace(key);
    Node& node = found->second;
    if (added) {
        std::copy(std::begin(normalised.board), std::end(normalised.board), node.m_board.begin());
        node.m_castling = static_cast<int8_t>(normalised.castling);
        node.m_enPassantFile = static_cast<int8_t>(normalised.enPassantFile);
    }
    // Seen from the normalised position, where White is always to move.
    const bool swapped = (flags & kPagedColoursSwapped) != 0;
    // With colours swapped, a White win 2 becomes 2 - 2 = 0. A draw 1 and an unknown result -1
    // stay as they are.
    if (swapped) {
        std::swap(whiteElo, blackElo);
        if (result == 0 || result == 2) result = 2 - result;
    }
    // Unknown results count here but in none of the three totals below, so those may add up to
    // less. A position repeated within a game counts each time.
    ++node.m_games;
    if (result == 2) ++node.m_whiteWins;
    if (result == 1) ++node.m_draws;
    if (result == 0) ++node.m_blackWins;
    // Unrated players change neither number, so the sum covers exactly the counted ratings.
    if (whiteElo > 0) {
        ++node.m_ratedWhite;
        node.m_whiteRatingSum += whiteElo;
    }
    if (blackElo > 0) {
        ++node.m_ratedBlack;
        node.m_blackRatingSum += blackElo;
    }
    return &node;
}

void CPagedBookBuilder::Node::Count(const ChessMove& move)
{
    // A count of zero means that no move is stored yet. Further different moves go into the
    // vector, which stays empty while only one move has been played.
    if (m_firstMove.m_count == 0 || m_firstMove.m_move == move) {
        m_firstMove.m_move = move;
        ++m_firstMove.m_count;
        return;
    }
    auto counted = std::find_if(m_otherMoves.begin(), m_otherMoves.end(),
                                [&](const MoveCount& entry) { return entry.m_move == move; });
    if (counted == m_otherMoves.end())
        m_otherMoves.push_back({move, 1});
    else
        ++counted->m_count;
}

// The moves must be playable in order from start; they are made here without a check.
void CPagedBookBuilder::AddGame(const CPosition& start, const std::vector<ChessMove>& moves, int result, int whiteElo,
                                int blackElo)
{
    ++m_games;
    CPosition position(start);
    // A negative limit acts as 0, which counts only the start position. With 40 moves and a limit
    // of 30, 31 positions and 30 moves are counted.
    const size_t plies = std::min(moves.size(), static_cast<size_t>(std::max(m_options.m_maxPlies, 0)));
    for (size_t ply = 0;; ++ply) {
        int flags = 0;
        Node* node = Visit(position, result, whiteElo, blackElo, flags);
        // Leaves after counting the final position, which has no following move to record.
        if (ply == plies) break;
        if (node != nullptr) {
            const ChessMove move = NormalisePagedBookMove(moves[ply], flags);
            node->Count(move);
        }
        CMoveUndo undo;
        // The replay uses the move as played, not the normalised one, and goes on even when the
        // position had no node.
        position.MakeMove(moves[ply], undo);
    }
}

int CPagedBookBuilder::AddPgnBytes(std::string_view bytes)
{
    int added = 0;
    std::vector<ChessMove> moves;
    // Games of a few hundred bytes, each adding a few new positions.
    m_nodes.reserve(m_nodes.size() + bytes.size() / 32);
    ReadPgnFileGameTrees(bytes, [&](PgnStreamGame&& game) {
        if (game.rejected) return;
        CPosition position;
        int result = game.tree.result;
        int whiteElo = 0, blackElo = 0;
        for (const PgnTag& tag : game.tree.tags) {
            if (tag.name == L"FEN") {
                // Leaves the callback, so a game with an unusable start position is skipped and
                // not counted.
                if (!position.ReadFEN(tag.value) || !position.IsValidSetup()) return;
            } else if (tag.name == L"Result") {
                // A tag without a decided result or draw leaves the result of the game tree in
                // place.
                if (const int tagged = ParseResult(tag.value); tagged >= 0) result = tagged;
            } else if (tag.name == L"WhiteElo") {
                whiteElo = ParseElo(tag.value);
            } else if (tag.name == L"BlackElo") {
                blackElo = ParseElo(tag.value);
            }
        }
        // Copied now because resolving the moves below advances position.
        const CPosition start(position);
        moves.clear();
        for (const PgnElement& element : game.tree.elements) {
            if (static_cast<int>(moves.size()) >= m_options.m_maxPlies) break;
            if (element.kind != PgnElement::kMove) continue;
            const std::optional<ChessMove> move = ResolvePgnMove(element.move, position);
            // An unresolvable move ends the game here; the moves before it are still added.
            if (!move) break;
            CMoveUndo undo;
            position.MakeMove(*move, undo);
            moves.push_back(*move);
        }
        AddGame(start, moves, result, whiteElo, blackElo);
        ++added;
    });
    return added;
}

size_t CPagedBookBuilder::Write(const std::wstring& vtgPath) const
{
    CPagedBookWriter writer;
    std::vector<MoveCount> kept;
    std::vector<PagedBookWriterMove> moves;
    for (const auto& [key, node] : m_nodes) {
        if (node.m_games < m_options.m_minGames) continue;
        kept.clear();
        // Moves must reach the minimum on their own: with a minimum of 3, a position seen 5 times
        // with moves played 3 and 2 times keeps only the first.
        if (node.m_firstMove.m_count >= m_options.m_minGames) kept.push_back(node.m_firstMove);
        for (const MoveCount& move : node.m_otherMoves)
            if (move.m_count >= m_options.m_minGames) kept.push_back(move);
        // Most played first; moves with equal counts keep the order in which they were first met.
        std::stable_sort(kept.begin(), kept.end(),
                         [](const MoveCount& a, const MoveCount& b) { return a.m_count > b.m_count; });
        moves.clear();
        for (const MoveCount& move : kept)
            moves.push_back({move.m_move, 0, 0});
        PositionSetup setup;
        std::copy(node.m_board.begin(), node.m_board.end(), setup.board);
        setup.castling = node.m_castling;
        setup.enPassantFile = node.m_enPassantFile;
        CBookStatistics statistics;
        statistics.m_storedGames = node.m_games;
        statistics.SetResults(node.m_blackWins, node.m_draws, node.m_whiteWins);
        statistics.m_ratedWhiteGames = node.m_ratedWhite;
        statistics.m_whiteRatingSum = node.m_whiteRatingSum;
        statistics.m_ratedBlackGames = node.m_ratedBlack;
        statistics.m_blackRatingSum = node.m_blackRatingSum;
        writer.AddNormalisedPosition(setup, statistics, moves);
    }
    writer.Write(vtgPath);
    return writer.GetPositionCount();
}

} // namespace talvorn
