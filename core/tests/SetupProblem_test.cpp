/*
 * Runs one shared table of positions through two routes, a bare FEN text and a PGN game with a FEN
 * tag, and expects the same reason and the same starting position from both. For the PGN route it
 * also checks the reader that stops at damage, whose report must carry that reason into the
 * message.
 */
#include "core/chess/SetupProblem.h"

#include "core/chess/Position.h"
#include "core/pgn/PgnReader.h"
#include "core/tests/SetupPositionCases.h"

#include <gtest/gtest.h>

namespace talvorn {
namespace {

using testing::kSetupPositionCases;

// Narrows character by character, which suits the plain ASCII FEN texts it is given for trace
// output.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(SetupProblem, AFenTextGetsOneVerdictAndReason)
{
    for (const auto& c : kSetupPositionCases) {
        SCOPED_TRACE(Narrow(c.fen));
        // Move number 7 occurs in no table row, so an untouched position can be told from one that
        // was read.
        CPosition position(L"4k3/8/8/8/8/8/8/4K3 w - - 0 7");
        EXPECT_EQ(ReadSetupPosition(c.fen, position), c.problem);
        // A refused position leaves the caller's one as it was.
        EXPECT_EQ(position.WriteFEN(), *c.taken ? c.taken : L"4k3/8/8/8/8/8/8/4K3 w - - 0 7");
    }
    CPosition position;
    EXPECT_EQ(ReadSetupPosition(L"no position", position), kUnreadableFenProblem);
    // The reason is passed without a full stop; the message adds it.
    EXPECT_EQ(IllegalPositionMessage(L"White has no king"), L"The position is illegal: White has no king.");
    EXPECT_EQ(IllegalPositionMessage(L"White has no king", L"Unmöglich"), L"Unmöglich: White has no king.");
}

TEST(SetupProblem, APgnFenTagGetsTheSameVerdictAndReason)
{
    for (const auto& c : kSetupPositionCases) {
        SCOPED_TRACE(Narrow(c.fen));
        const std::wstring text = L"[SetUp \"1\"]\n[FEN \"" + std::wstring(c.fen) + L"\"]\n\n*\n";
        PgnGameParts parts;
        EXPECT_EQ(ParsePgnGameParts(text, parts), *c.problem == 0);
        EXPECT_EQ(parts.startProblem, c.problem);
        if (*c.taken) {
            EXPECT_EQ(parts.start.WriteFEN(), c.taken);
        }

        PgnGameParts damaged;
        const std::optional<PgnUnreadMove> unread = ReadPgnGameUpToDamage(text, damaged);
        // A start position with a problem is reported as an unread move, even though the game text
        // has no moves.
        EXPECT_EQ(unread.has_value(), *c.problem != 0);
        if (unread) {
            EXPECT_EQ(DescribeUnreadMove(L"Game 3 of a.pgn", *unread),
                      L"Game 3 of a.pgn: The position is illegal: " + std::wstring(c.problem) + L".");
        }
    }
}

} // namespace
} // namespace talvorn
