// The rules take shortcuts where a move is read from text or a node is
// completed: one move tested alone for legality, the king's moves first when
// looking for any legal move, only same-kind men looked at for the notation's
// disambiguation, only the men that can reach the target when a move text is
// resolved. Each shortcut is compared here with the plain way (generate
// everything, make every move) over every move of a small tree.

#include "core/chess/MoveNode.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t* const kPositions[] = {
    L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    L"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    L"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    L"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    L"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    L"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    // Pins, en passant that exposes the king, castling through attack,
    // several queens and knights, mate and stalemate close by.
    L"4k3/8/8/KpP4r/8/8/8/8 w - b6 0 1",
    L"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
    L"4k3/8/5n2/8/8/8/8/r3K2R w K - 0 1",
    L"1N1Q1Q2/8/2N1N3/7k/8/2Q1Q3/8/4K3 w - - 0 1",
    L"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
    L"7k/8/6QK/8/8/8/8/8 w - - 0 1",
    L"3rkr2/8/8/8/8/8/8/3QK3 w - - 0 1",
};

std::string Name(const CPosition& position)
{
    const std::wstring fen = position.WriteFEN();
    return std::string(fen.begin(), fen.end());
}

std::vector<ChessMove> PseudoLegalMoves(const CPosition& position)
{
    ChessMove buffer[kMaxMoves];
    ChessMove* end = position.GenerateMoves(position.GetSideToMove(), false, buffer);
    return {buffer, end};
}

// Legal moves by making every move.
std::vector<ChessMove> LegalMovesByMaking(CPosition& position)
{
    std::vector<ChessMove> legal;
    const int side = position.GetSideToMove();
    for (const ChessMove& move : PseudoLegalMoves(position)) {
        CMoveUndo undo;
        position.MakeMove(move, undo);
        if (!position.IsSquareAttacked(position.GetKingSquare(side), side ^ 1))
            legal.push_back(move);
        position.UnmakeMove(move, undo);
    }
    return legal;
}

// Disambiguation from the full attacker list.
void ExpectedShowFlags(const CPosition& position, const ChessMove& move, bool& file, bool& rank)
{
    file = rank = false;
    const int piece = position.GetPiece(move.from);
    const int kind = KindOf(piece);
    if (kind == kKing || kind == kPawn || position.GetPieceCount(piece) < 2)
        return;
    int attackers[kMaxAttackers];
    int* end = position.GetAttackers(move.to, ColourOf(piece), attackers);
    bool any = false, sameFile = false, sameRank = false;
    for (int* a = attackers; a != end; ++a) {
        if (*a == move.from || position.GetPiece(*a) != piece)
            continue;
        any = true;
        sameFile |= FileOf(*a) == FileOf(move.from);
        sameRank |= RankOf(*a) == RankOf(move.from);
    }
    if (any) {
        file = !sameFile || sameRank;
        rank = sameFile;
    }
}

// The last legal move that the parts name, from the full legal list.
std::optional<ChessMove> ExpectedResolution(const CPosition& position, const std::vector<ChessMove>& legal,
                                            const PgnMoveParts& parts)
{
    const int colour = position.GetSideToMove() * 8;
    const int piece = parts.fromFile != kPgnNone && parts.fromRank != kPgnNone
                          ? position.GetPiece(SquareOf(parts.fromFile, parts.fromRank))
                          : parts.piece | colour;
    const int promotion = parts.promotion ? parts.promotion | colour : 0;
    std::optional<ChessMove> found;
    for (const ChessMove& m : legal) {
        if (position.GetPiece(m.from) == piece && m.to == parts.toSquare && m.promotion == promotion &&
            (parts.fromFile == kPgnNone || FileOf(m.from) == parts.fromFile) &&
            (parts.fromRank == kPgnNone || RankOf(m.from) == parts.fromRank))
            found = m;
    }
    return found;
}

void CheckPosition(CPosition& position, bool sweepAllTargets)
{
    const std::vector<ChessMove> legal = LegalMovesByMaking(position);
    const std::wstring fenBefore = position.WriteFEN();
    const uint32_t keyBefore = position.GetHashKey();

    // One move at a time through the filter.
    for (const ChessMove& move : PseudoLegalMoves(position)) {
        ChessMove one[1] = {move};
        const bool expected = std::find(legal.begin(), legal.end(), move) != legal.end();
        EXPECT_EQ(position.FilterLegalMoves(one, one + 1) == one + 1, expected)
            << Name(position) << " move " << int(move.from) << "-" << int(move.to);
    }
    EXPECT_EQ(position.SideToMoveHasLegalMove(), !legal.empty()) << Name(position);

    for (const ChessMove& move : legal) {
        // Notation flags.
        bool file = false, rank = false;
        ExpectedShowFlags(position, move, file, rank);
        const MoveNotationInfo info = position.DescribeMove(move);
        EXPECT_EQ(info.showFromFile, file) << Name(position) << " move " << int(move.from) << "-" << int(move.to);
        EXPECT_EQ(info.showFromRank, rank) << Name(position) << " move " << int(move.from) << "-" << int(move.to);

        // Check, mate and result on the position itself and on a copy.
        CMoveNode onCopy(move), inPlace(move);
        onCopy.CompleteMoveInfo(position);
        CMoveUndo undo;
        position.MakeMove(move, undo);
        const CPosition& after = position;
        const int copyResult = onCopy.SetResultFlags(after, true);
        const std::wstring fenAfter = position.WriteFEN();
        EXPECT_EQ(inPlace.SetResultFlags(position, true), copyResult) << fenAfter.size();
        EXPECT_EQ(inPlace.m_check, onCopy.m_check) << Name(position);
        EXPECT_EQ(inPlace.m_mate, onCopy.m_mate) << Name(position);
        EXPECT_EQ(position.WriteFEN(), fenAfter);
        position.UnmakeMove(move, undo);

        // The move named with every combination of from file and rank.
        for (int given = 0; given < 4; ++given) {
            PgnMoveParts parts;
            parts.piece = static_cast<int8_t>(KindOf(position.GetPiece(move.from)));
            parts.toSquare = move.to;
            parts.promotion = static_cast<int8_t>(KindOf(move.promotion));
            if (given & 1)
                parts.fromFile = static_cast<int8_t>(FileOf(move.from));
            if (given & 2)
                parts.fromRank = static_cast<int8_t>(RankOf(move.from));
            EXPECT_EQ(ResolvePgnMove(parts, position), ExpectedResolution(position, legal, parts))
                << Name(position) << " move " << int(move.from) << "-" << int(move.to) << " given " << given;
        }
    }

    if (sweepAllTargets) {
        // Every piece kind to every square, with and without a promotion:
        // most name no move at all.
        for (int kind = kKing; kind <= kPawn; ++kind) {
            for (int to = 0; to < 64; ++to) {
                for (int promotion : {0, int(kQueen), int(kKnight)}) {
                    PgnMoveParts parts;
                    parts.piece = static_cast<int8_t>(kind);
                    parts.toSquare = static_cast<int8_t>(to);
                    parts.promotion = static_cast<int8_t>(promotion);
                    EXPECT_EQ(ResolvePgnMove(parts, position), ExpectedResolution(position, legal, parts))
                        << Name(position) << " kind " << kind << " to " << to << " promotion " << promotion;
                }
            }
        }
    }
    EXPECT_EQ(position.WriteFEN(), fenBefore);
    EXPECT_EQ(position.GetHashKey(), keyBefore);
}

void Walk(CPosition& position, int depth)
{
    CheckPosition(position, depth >= 1);
    if (depth == 0 || ::testing::Test::HasFailure())
        return;
    for (const ChessMove& move : LegalMovesByMaking(position)) {
        CMoveUndo undo;
        position.MakeMove(move, undo);
        Walk(position, depth - 1);
        position.UnmakeMove(move, undo);
    }
}

TEST(RulesShortcuts, AgreeWithFullGenerationOverTwoPlies)
{
    for (const wchar_t* fen : kPositions) {
        CPosition position(fen);
        Walk(position, 2);
        ASSERT_FALSE(HasFailure()) << std::string(fen, fen + std::wcslen(fen));
    }
}

} // namespace
