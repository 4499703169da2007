// The rules take shortcuts where a move is read from text or a node is
// completed: one move tested alone for legality (out of check only the line
// through its square), the king's moves first when looking for any legal
// move, only same-kind men looked at for the notation's disambiguation, only
// the men that can reach the target when a move text is resolved, only the
// moved man and the lines it opened for a check. Each shortcut is compared here with the plain way (generate
// everything, make every move) over every move of a small tree.

#include "core/chess/MoveLine.h"
#include "core/chess/MoveNode.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace talvorn {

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
    // Discovered checks by a knight, along a diagonal and by the king itself.
    L"4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1",
    L"7k/8/8/8/3p4/2N5/1B6/K7 w - - 0 1",
    L"4k3/8/8/3p4/8/8/4K3/4R3 w - - 0 1",
    L"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    // Taking en passant opens the bishop's diagonal through the taken pawn.
    L"6k1/8/8/3pP3/8/8/B7/K7 w - d6 0 1",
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
        if (!position.IsSquareAttacked(position.GetKingSquare(side), side ^ 1)) legal.push_back(move);
        position.UnmakeMove(move, undo);
    }
    return legal;
}

// Disambiguation from the full attacker list.
// The other men of the mover's code that have a legal move to the target
// decide the notation (a pinned one has none).
void ExpectedShowFlags(const CPosition& position, const std::vector<ChessMove>& legal, const ChessMove& move,
                       bool& file, bool& rank)
{
    file = rank = false;
    const int piece = position.GetPiece(move.from);
    const int kind = KindOf(piece);
    if (kind == kKing || kind == kPawn || position.GetPieceCount(piece) < 2) return;
    int attackers[kMaxAttackers];
    int* end = position.GetAttackers(move.to, ColourOf(piece), attackers);
    bool any = false, sameFile = false, sameRank = false;
    for (int* a = attackers; a != end; ++a) {
        if (*a == move.from || position.GetPiece(*a) != piece) continue;
        const ChessMove other(*a, move.to, 0);
        if (std::find(legal.begin(), legal.end(), other) == legal.end()) continue;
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
    if (!position.IsInCheck()) {
        for (const ChessMove& move : PseudoLegalMoves(position)) {
            const bool expected = std::find(legal.begin(), legal.end(), move) != legal.end();
            EXPECT_EQ(position.IsLegalMoveOutOfCheck(move), expected)
                << Name(position) << " move " << int(move.from) << "-" << int(move.to);
        }
    }

    for (const ChessMove& move : legal) {
        // Notation flags.
        bool file = false, rank = false;
        ExpectedShowFlags(position, legal, move, file, rank);
        const MoveNotationInfo info = position.DescribeMove(move);
        EXPECT_EQ(info.showFromFile, file) << Name(position) << " move " << int(move.from) << "-" << int(move.to);
        EXPECT_EQ(info.showFromRank, rank) << Name(position) << " move " << int(move.from) << "-" << int(move.to);

        // Check, mate and result on the position itself and on a copy.
        CMoveNode onCopy(move), inPlace(move);
        onCopy.CompleteMoveInfo(position);
        CMoveUndo undo;
        position.MakeMove(move, undo);
        const CPosition& after = position;
        // The walk visits only positions where the side not to move is safe.
        EXPECT_EQ(position.IsInCheckAfterMove(move, undo), position.IsInCheck())
            << Name(position) << " after " << int(move.from) << "-" << int(move.to);
        const GameResult copyResult = onCopy.SetResultFlags(after, true);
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
            if (given & 1) parts.fromFile = static_cast<int8_t>(FileOf(move.from));
            if (given & 2) parts.fromRank = static_cast<int8_t>(RankOf(move.from));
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
    if (depth == 0 || ::testing::Test::HasFailure()) return;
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
    // A position record may carry an en-passant file with no pawn to take.
    CPosition stray(L"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
    stray.m_enPassantFile = 3;
    CheckPosition(stray, true);
}

// Replays a line with the plain rules and compares every node's flags.
void ExpectPlainFlags(const CMoveLine& line, CPosition position, int& moves)
{
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line[i];
        for (int v = 0; v < node.GetVariationCount(); ++v)
            ExpectPlainFlags(*node.GetVariation(v), position, moves);
        CMoveNode plain(node.GetMove());
        CMoveUndo undo;
        position.PlayMove(plain, undo, true);
        EXPECT_TRUE(plain.IsIdentical(node))
            << Name(position) << " check " << int(node.m_check) << " mate " << int(node.m_mate);
        ++moves;
    }
}

TEST(RulesShortcuts, ReaderFlagsEqualThePlainRules)
{
    struct Case {
        const wchar_t* text;
        int moves;
    };
    const Case cases[] = {
        // Checks direct and discovered, promotion, castling and en passant
        // with check, a mate; variations start from earlier positions.
        {L"[E \"\"] 1. e4 f5 2. Qh5+ g6 3. exf5 (3. Qxg6+ hxg6) Nf6 4. fxg6 Nxh5 5. gxh7 Nf6 *", 12},
        {L"[E \"\"] 1. f3 e5 2. g4 Qh4# *", 4},
        {L"[FEN \"4k3/8/8/8/1p6/8/2P5/R3K3 w Q - 0 1\"] 1. c4 bxc3 2. O-O-O Kf7 3. Rd7+ Kg6 4. Rd6+ *", 7},
        {L"[FEN \"7k/5P2/8/8/8/8/8/K7 w - - 0 1\"] 1. f8=R+ (1. f8=Q+ Kh7 2. Kb2) Kg7 2. Kb2 *", 6},
        // Men of one code that share the target: from file, rank or both.
        {L"[E \"\"] 1. a4 a5 2. h4 h5 3. Ra3 Ra6 4. Rh3 Rh6 5. Rae3 Rae6 6. Rh1 Rh8 7. Rhh3 Rhh6 *", 14},
        {L"[FEN \"4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1\"] 1. Nb1d2 (1. N3d2) (1. Nfd2) Kd7 *", 4},
        // A set-up with Black to move, and null moves in check.
        {L"[FEN \"4k3/8/8/8/8/8/8/r2BK2R b - - 0 1\"] 1... Kd7 2. Ke2 Ra7 3. Rh7+ -- 4. Kd3 Kc6 5. -- Kb6 6. Rh6+ *",
         10},
    };
    for (const Case& c : cases) {
        PgnGameParts parts;
        ASSERT_TRUE(ParsePgnGameParts(c.text, parts));
        EXPECT_EQ(parts.unresolvedMoves, 0);
        int moves = 0;
        ExpectPlainFlags(parts.mainLine, parts.start, moves);
        EXPECT_EQ(moves, c.moves) << std::string(c.text, c.text + std::wcslen(c.text));
    }
}

} // namespace

} // namespace talvorn
