/*
 * Checks the signatures that let a position search skip games which cannot contain the position. A
 * game's signature is built from its main line, stored by game number in a booster file, and
 * compared with the signature of the position sought. The comparison may let a game through
 * wrongly but must not reject one whose main line holds the position. The tests try this on random
 * games, then on chosen edge cases of the encoding, and last on files with gaps, deleted records
 * and another version number.
 */
#include "databases/native/SearchBooster.h"

#include "core/chess/MoveEntryAction.h"
#include "core/tests/GameTestHelpers.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <random>

using namespace talvorn;

namespace {

// The generator is passed by reference so that each game continues its sequence, and the fixed
// seed makes a failure repeatable. A game ends early at mate or stalemate, so it can be shorter
// than asked.
CGame RandomGame(std::mt19937& random, int plies)
{
    CGame game;
    for (int ply = 0; ply < plies; ++ply) {
        std::vector<ChessMove> moves;
        CPosition position = game.GetCurrentPosition();
        position.GetLegalMoves(moves);
        if (moves.empty()) break;
        game.EnterMove(moves[random() % moves.size()]);
    }
    return game;
}

TEST(SearchBooster, EveryMainLinePositionPassesItsGame)
{
    std::mt19937 random(99);
    CMemFile stream;
    // The stream is declared first so that it is destroyed after the file opened on it.
    CSearchBoosterFile file;
    file.OpenStream(stream, true, L"x.krb");
    for (int number = 0; number < 1000; ++number) {
        const CGame game = RandomGame(random, 20 + static_cast<int>(random() % 100));
        file.UpdateGame(game, number);
        const BoosterSignature stored = file.ReadSignature(number);
        ASSERT_TRUE(stored.IsWritten());
        CPosition position = game.GetStartPosition();
        // The start position is checked before the loop, which covers the positions after each
        // move.
        ASSERT_TRUE(SignatureMayContain(BuildSignature(position), stored));
        for (int i = 0; i < game.GetMainLine().GetSize(); ++i) {
            CMoveUndo undo;
            position.MakeMove(game.GetMainLine()[i].GetMove(), undo);
            ASSERT_TRUE(SignatureMayContain(BuildSignature(position), stored)) << number << " ply " << i;
        }
        std::vector<int> candidates;
        if (number % 100 == 0) {
            // By now the position is the game's last one. Only games up to this number exist, so
            // if it is found it must be the last candidate.
            file.FindCandidates(position, number + 1, candidates);
            EXPECT_EQ(candidates.back(), number);
        }
    }
    EXPECT_EQ(file.GetSignatureCount(), 1000);
}

TEST(SearchBooster, FixedRanksPawnCountsAndVariations)
{
    // A White pawn on the second rank never fails: that rank reads as all
    // ones from the file.
    const CGame game(CPosition(L"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1"));
    const CPosition pawnOnSecondRank(L"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    // The game begins with its pawn already on e4, so e2 never held one and the signature in
    // memory rejects it. The same signature passes after encoding and decoding.
    EXPECT_FALSE(SignatureMayContain(BuildSignature(pawnOnSecondRank), BuildGameSignature(game)));
    uint8_t bytes[kBoosterRecordSize];
    EncodeSignature(BuildGameSignature(game), bytes);
    EXPECT_TRUE(SignatureMayContain(BuildSignature(pawnOnSecondRank), DecodeSignature(bytes)));

    // Eight pawns each count as seven.
    const CPosition start(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(BuildSignature(start).material, 0x77);
    CGame opening;
    Play(opening, {"e2e4", "e7e5", "g1f3"});
    EXPECT_TRUE(SignatureMayContain(BuildSignature(start), BuildGameSignature(opening)));

    // A position reached only in a variation is not in the signature.
    CGame withVariation;
    Play(withVariation, {"e2e4", "e7e5"});
    // Goes back to the position after 1. e4, so that c7c5 is entered as an alternative to e7e5 and
    // the main line never has a pawn on c5.
    withVariation.GoToNode(withVariation.GetMainLine(), 1);
    withVariation.EnterMoveWithAction(Legal(withVariation, "c7c5"), MoveEntryAction::NewVariation, 0);
    const CPosition sicilian = withVariation.GetCurrentPosition();
    EXPECT_FALSE(SignatureMayContain(BuildSignature(sicilian), BuildGameSignature(withVariation)));
}

TEST(SearchBooster, GapsDeletesAndGamesWithoutSignatures)
{
    CMemFile stream;
    CSearchBoosterFile file;
    file.OpenStream(stream, true, L"x.krb");
    CGame e4;
    Play(e4, {"e2e4"});
    CGame d4;
    Play(d4, {"d2d4"});
    file.UpdateGame(e4, 2);
    file.UpdateGame(d4, 4);
    EXPECT_EQ(file.GetSignatureCount(), 5);
    // One record for the header and five for games 0 to 4, so game n's record starts at (n + 1) *
    // kBoosterRecordSize.
    EXPECT_EQ(stream.GetLength(), 6u * kBoosterRecordSize);
    EXPECT_EQ(stream.Bytes()[kBoosterRecordSize], 0xFF); // zeroed gap records hold inverted blocked bits
    EXPECT_FALSE(file.ReadSignature(0).IsWritten());

    const CPosition afterD4(L"rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1");
    std::vector<int> candidates;
    file.FindCandidates(afterD4, 7, candidates);
    // Only game 2 is ruled out, by its signature. Games 0, 1 and 3 are gaps and 5 and 6 lie past
    // the last signature; with nothing to rule them out, they stay candidates.
    EXPECT_EQ(candidates, (std::vector<int>{0, 1, 3, 4, 5, 6}));
    int numbers[] = {2, 4, 9};
    // The numbers kept are moved to the front of the same array and their count is returned; 9 has
    // no signature and stays.
    EXPECT_EQ(file.FilterCandidates(afterD4, numbers, 3), 2);
    EXPECT_EQ(numbers[0], 4);
    EXPECT_EQ(numbers[1], 9);

    // Games 2 and 4 are left and become 0 and 1, so the d4 game is now number 1. Number 8 lies
    // past the last signature and removes nothing.
    const int removed[] = {0, 1, 3, 8};
    file.DeleteRecords(removed);
    EXPECT_EQ(file.GetSignatureCount(), 2);
    candidates.clear();
    file.FindCandidates(afterD4, 2, candidates);
    EXPECT_EQ(candidates, (std::vector<int>{1}));

    // A version other than 1 is read all the same.
    std::vector<unsigned char> bytes = stream.Bytes();
    bytes[5] = 2;
    CMemFile otherVersion(bytes);
    CSearchBoosterFile other;
    other.OpenStream(otherVersion, false, L"x.krb");
    EXPECT_EQ(other.GetVersion(), 2);
    candidates.clear();
    other.FindCandidates(afterD4, 2, candidates);
    EXPECT_EQ(candidates, (std::vector<int>{1}));
}

} // namespace
