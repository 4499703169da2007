// The static evaluation: colour-flip symmetry on real and random positions,
// and the values of the material balance, the search-start tables, the entry's
// draw, lazy and capture-bonus paths, the piece threats and the piece terms.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engines/quendra/EvaluationTables.h"
#include "engines/quendra/MaterialTable.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/tests/EvaluationTestSupport.h"
#include "engines/quendra/tests/HostMemory.h"

namespace quendra::evaluation_test {

namespace {

// Checks a static evaluation that works on shared global state: the position in g_board and the
// prepared tables, trackers and score cache in g_eval. Setting up a position rebuilds that state
// and drops the cache, so drawScore, searchSide and the cache size are set after it. The value
// tests then compare scores, single terms or table choices with worked numbers. The symmetry tests
// evaluate a position and its colour-swapped twin and compare the two results. Tests that allocate
// a cache lend the engine a local host and withdraw its callbacks before that host is destroyed.
int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

// The score is seen from the side to move, so it must survive a colour flip unchanged. The
// imbalance and the four terms are counted from White's side, so they must change sign, and the
// phase has no colour and must stay equal.
struct Measured {
    int score;
    int imbalance;
    int threats;
    int pieces;
    int pawns;
    int king;
    int phase;
};

// Starts from a fresh evaluation state, so two calls can be compared: nothing cached or tracked
// for an earlier position enters the result. The terms are called singly as well as through the
// full score, so that a mismatch can be traced to the term that caused it.
Measured Measure()
{
    FreshEvaluationState();
    Measured m{};
    m.score = FullEvaluation();
    m.imbalance = g_eval.materialImbalance;
    m.threats = EvalPieceThreats();
    // The two flags say whether White and whether Black is to move, so exactly one of them is
    // true.
    m.pawns = EvalPawns(g_board.sideToMove == kWhite, g_board.sideToMove == kBlack);
    m.pieces = EvalPieces();
    m.king = EvalKingSafety();
    m.phase = g_eval.gamePhase;
    return m;
}

// Two endings are one-sided by their rules: the opposition term of pawn
// endings counts Black to move as one step nearer, and the queen against a
// seventh-rank pawn looks two ranks above a defending king on rank 1 only.
bool OneSidedEnding()
{
    // The ending table is consulted only when neither side has more than 1888 of material; a side
    // with exactly 1888 still goes to the lookup.
    if (g_board.material[kWhite] > 1888 || g_board.material[kBlack] > 1888) return false;
    const int s = g_board.sideToMove;
    // The table is not symmetric in its index: the side to move picks the row of 256 codes and its
    // opponent the column. Swapping the two would read the code of the opposite matchup.
    const uint8_t code =
        kMaterialTable[MaterialClassOfWord(PieceCountWord(s)) * 256 + MaterialClassOfWord(PieceCountWord(Enemy(s)))];
    // The low six bits carry the ending type. They name one of the two exceptions only together
    // with the special bit, so both are tested.
    const int type = code & 63;
    return (code & kMaterialSpecialBit) && (type == kEndingPawns || type == kEndingQueenVsPawn);
}

// Grows by one for each position that FlipDifference passes over, so that the game test can demand
// a minimum of positions really compared.
long g_skippedOneSided = 0;

// The difference of the flipped position from the original, empty when the
// flip gives the same score and every term negated.
std::string FlipDifference()
{
    // A skipped position returns the same empty text as a matching one; only the counter tells
    // them apart.
    if (OneSidedEnding()) {
        ++g_skippedOneSided;
        return {};
    }
    // Allocated once and reused, as this runs for thousands of positions; it also keeps a whole
    // board off the stack.
    static auto saved = std::make_unique<EngineBoard>();
    const Measured original = Measure();
    *saved = g_board;
    // The second Measure drops the score cache again, so the flipped position is evaluated anew
    // and not answered from the original's entry.
    FlipColoursKeepingSlots();
    const Measured flipped = Measure();
    const std::string fen = CurrentFen();
    // The callers go on playing from this board, so the flip must be undone completely. ownAttacks
    // and enemyAttacks point into g_board itself and are right again because the copy returns to
    // the same object. The FEN has to be taken before this line to describe the flipped position.
    // g_eval is not restored; the next Measure rebuilds it.
    g_board = *saved;
    std::string diff;
    if (flipped.score != original.score)
        diff += " score " + std::to_string(original.score) + " / " + std::to_string(flipped.score);
    if (flipped.imbalance != -original.imbalance) diff += " imbalance";
    if (flipped.threats != -original.threats)
        diff += " threats " + std::to_string(original.threats) + " / " + std::to_string(flipped.threats);
    if (flipped.pieces != -original.pieces)
        diff += " pieces " + std::to_string(original.pieces) + " / " + std::to_string(flipped.pieces);
    if (flipped.pawns != -original.pawns)
        diff += " pawns " + std::to_string(original.pawns) + " / " + std::to_string(flipped.pawns);
    if (flipped.king != -original.king)
        diff += " king " + std::to_string(original.king) + " / " + std::to_string(flipped.king);
    if (flipped.phase != original.phase) diff += " phase";
    return diff.empty() ? diff : diff + " in flipped " + fen;
}

} // namespace

TEST(EvaluationSymmetry, FlippedGamePositionsScoreTheSame)
{
    long failures = 0;
    std::string first;
    const long count = ForEachGamePosition(SharedDataPath("pgn/masters.pgn"), 12000, [&]() {
        const std::string diff = FlipDifference();
        // The increment runs only for a non-empty difference, so all failures are counted while
        // the text of the first alone is kept for the message.
        if (!diff.empty() && failures++ == 0) first = diff;
        return true;
    });
    // A negative count means that the file could not be opened, which skips the test instead of
    // failing it.
    if (count < 0) GTEST_SKIP() << "the shared data file pgn/masters.pgn is absent";
    std::printf("%ld game positions, %ld skipped as one-sided endings\n", count, g_skippedOneSided);
    // Keeps the test from passing on too little input. A move that cannot be read or made ends its
    // game early and lowers the count; of 12000 visited positions at most 2000 may be skipped.
    EXPECT_GE(count - g_skippedOneSided, 10000);
    EXPECT_EQ(failures, 0) << first;
}

TEST(EvaluationSymmetry, FlippedRandomPlayoutsScoreTheSame)
{
    long failures = 0;
    std::string first;
    // The fixed seed repeats the same games on each run. Sixty games of at most 200 plies give no
    // more than 12000 positions, fewer when games end early.
    const long positions = ForEachRandomPlayoutPosition(1215, 60, 200, [&]() {
        const std::string diff = FlipDifference();
        if (!diff.empty() && failures++ == 0) first = diff;
    });
    std::printf("%ld random playout positions\n", positions);
    // Also fails when a chosen move could not be made, since the playout then returns -1.
    EXPECT_GT(positions, 5000);
    EXPECT_EQ(failures, 0) << first;
}

namespace {

// The position seen from the other side: ranks mirrored, colours, side to
// move, castling rights and the en-passant square exchanged.
std::string MirroredFen(const std::string& fen)
{
    // Reads only the first four fields; the move counters are dropped and the result ends in "0
    // 1".
    std::istringstream in(fen);
    std::string board, side, castling, enPassant;
    in >> board >> side >> castling >> enPassant;
    std::vector<std::string> ranks;
    std::istringstream rows(board);
    for (std::string row; std::getline(rows, row, '/');)
        ranks.push_back(row);
    // Digits have no case and pass through unchanged, so the counts of empty squares stay valid.
    auto swapCase = [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                           : static_cast<char>(std::toupper(c));
    };
    std::string mirrored;
    // The ranks are taken in reverse but each rank keeps its file order: this is a mirror image,
    // not a rotation, and the kings stay on their files.
    for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank) {
        if (!mirrored.empty()) mirrored += '/';
        for (char c : *rank)
            mirrored += swapCase(c);
    }
    std::string rights;
    // Walking the letters in the order KQkq keeps the usual order in the output. A right is
    // granted when the other colour had it, so "KQ" becomes "kq".
    for (char right : std::string("KQkq"))
        if (castling.find(swapCase(right)) != std::string::npos) rights += right;
    // Reflects the rank digit and keeps the file: for f6, '1' + '8' - '6' is '3', giving f3.
    if (enPassant != "-") enPassant[1] = static_cast<char>('1' + '8' - enPassant[1]);
    return mirrored + (side == "w" ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " + enPassant + " 0 1";
}

} // namespace

// Set up from text, the mirrored position gets its men in another order
// than the colour flip above keeps: the score must not depend on it.
TEST(EvaluationSymmetry, MirroredPositionsFromTextScoreTheSame)
{
    const char* fens[] = {
        "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 0 5",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "2bq1rk1/2p1p2p/prp2ppb/2NpP3/3P4/1P3N1P/P1P1QPP1/R4RK1 w - - 0 1",
        "1rq1r2k/ppp4p/2P2n2/5pb1/2Q1P1pN/P3P1P1/1P4BP/3RR1K1 b - - 0 1",
        "2q4k/pp2N2p/3p2p1/2r1pr2/2P2b2/1P6/P5PP/3QRRK1 b - - 0 1",
        "r5k1/6pp/1p3p2/8/3N1p2/1P2rP1b/2P4P/3R2RK w - - 0 1",
        "5k2/1p3p2/p7/P1pN4/4P3/1P6/3N3r/4K1r1 w - - 0 1",
        "4r2r/pppk1ppp/3b4/8/8/4PN2/PPP1K1PP/R6R w - - 0 1",
    };
    for (const char* fen : fens) {
        SetUpForEvaluation(fen);
        const int score = FullEvaluation();
        const std::string mirrored = MirroredFen(fen);
        SetUpForEvaluation(mirrored);
        EXPECT_EQ(FullEvaluation(), score) << fen << " against " << mirrored;
    }
}

TEST(EvaluationSetUp, GamePhaseFollowsPieceMaterial)
{
    const struct {
        const char* fen;
        int phase;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 1},                         // 2560
        {"4k3/8/8/8/8/8/8/QQ1NK3 w - - 0 1", 2},                          // 2912
        {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 15}, // 7968
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 16}, // 8384
    };
    // The numbers beside the cases are the piece material of both sides without pawns: four rooks
    // at 640 make 2560, and the starting position less one knight at 416 makes 7968. The cases sit
    // in neighbouring pairs at both ends of the scale. The endgame weight runs the other way, from
    // 16 at phase 1 to 1 at phase 16.
    for (const auto& c : cases) {
        SetUpForEvaluation(c.fen);
        EXPECT_EQ(g_eval.gamePhase, c.phase) << c.fen;
        EXPECT_EQ(g_eval.endgameWeight, 17 - c.phase) << c.fen;
    }
}

TEST(EvaluationSetUp, MaterialBalanceTerms)
{
    // Equal piece material: no trade-down term, only the rook terms for 5 and 2 pawns.
    SetUpForEvaluation("r3k3/pp6/8/8/8/8/PPPPP3/R3K3 w - - 0 1");
    EXPECT_EQ(g_eval.materialImbalance, 4 - 8);
    // Two rooks with eight pawns: 2 * (-24 - 21) = -90 for White, -42 for Black without pawns.
    SetUpForEvaluation("r3k2r/8/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1");
    EXPECT_EQ(g_eval.materialImbalance, -90 - (-42));
    // Bishop pair against no bishop with 4 pawns: 68; trade-down of the extra piece material.
    SetUpForEvaluation("4k3/pppp4/8/8/8/8/PPPP4/2B1KB2 w - - 0 1");
    // 832 is the two bishops at 416 each. The integer division 3407872 / 9280 gives 367, so the
    // expected imbalance is 68 + 367 = 435.
    EXPECT_EQ(g_eval.materialImbalance, 68 + (4 * 832 * 1024) / ((832 + 1024) * 5));
}

TEST(EvaluationSetUp, RecurringMaterialBalanceFollowsLoneBishopColours)
{
    // The same piece counts and material with the bishops on opposite and on
    // equal square colours, met again after each other: each keeps its own
    // opposite-bishops term.
    const char* opposite = "4k3/pp2b3/8/8/8/8/PPP5/4KB2 w - - 0 1";
    // f7 is a light square like f1, while e7 in the other position is dark.
    const char* same = "4k3/pp3b2/8/8/8/8/PPP5/4KB2 w - - 0 1";
    SetUpForEvaluation(opposite);
    const int oppositeImbalance = g_eval.materialImbalance;
    SetUpForEvaluation(same);
    const int sameImbalance = g_eval.materialImbalance;
    // Without this the repeats below would prove nothing, as a value mixed up between the two
    // positions would look the same.
    EXPECT_NE(oppositeImbalance, sameImbalance);
    SetUpForEvaluation(opposite);
    EXPECT_EQ(g_eval.materialImbalance, oppositeImbalance);
    SetUpForEvaluation(same);
    EXPECT_EQ(g_eval.materialImbalance, sameImbalance);
}

TEST(EvaluationSetUp, KingWingsAndLoneKingTable)
{
    SetUpForEvaluation("rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQ - 0 1");
    EXPECT_EQ(g_eval.kingWingCode[kWhite], 4); // king on e1
    EXPECT_EQ(g_eval.kingWingCode[kBlack], 0);
    // Bit 0 stands for the a-file, so 0x07 is files a to c, away from the king on g8. The king on
    // c1 below gets the mirror case 0xE0, files f to h.
    EXPECT_EQ(g_eval.farWingFiles[kBlack], 0x07);
    SetUpForEvaluation("rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/R1KQ1BNR w - - 0 1");
    EXPECT_EQ(g_eval.kingWingCode[kWhite], 2);
    EXPECT_EQ(g_eval.farWingFiles[kWhite], 0xE0);

    SetUpForEvaluation("8/8/4k3/8/8/8/8/2B1KN2 w - - 0 1"); // dark-square bishop
    EXPECT_EQ(g_eval.loneKingTable, kLoneKingDarkCorner.data());
    SetUpForEvaluation("8/8/4k3/8/8/8/8/3BKN2 w - - 0 1"); // light-square bishop
    EXPECT_EQ(g_eval.loneKingTable, kLoneKingLightCorner.data());
    // h1 and a8 are the light corners, where a light-square bishop can help to mate. The table
    // value is subtracted from the mating bonus, so a low value marks a square to which the lone
    // king should be driven.
    EXPECT_EQ(g_eval.loneKingTable[Sq("h1")], 1);
    EXPECT_EQ(g_eval.loneKingTable[Sq("a8")], 1);
    // One extra pawn is enough to leave the bishop-and-knight tables for the general one.
    SetUpForEvaluation("8/8/4k3/8/8/8/4P3/3BKN2 w - - 0 1");
    EXPECT_EQ(g_eval.loneKingTable, kLoneKingGeneral.data());
}

TEST(EvaluationSetUp, KingAttractionOnlyWithPawnsBeforePhaseNine)
{
    // Blends the two base tables again for the current phase and compares all 64 squares. Both
    // colours are read with the same index, without mirroring the rank. One differing square makes
    // the answer false, which is how the attraction shows.
    auto kingTableIsBlend = []() {
        int16_t blend[64];
        BlendPhaseTable(kKingMiddlegameBase.data(), kKingEndgameBase.data(), blend);
        for (int s = 0; s < 64; ++s)
            if (PieceSquareValue(kKing, kWhite, s) != blend[s] || PieceSquareValue(kKing, kBlack, s) != blend[s])
                return false;
        return true;
    };
    SetUpForEvaluation("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(kingTableIsBlend());
    // Pawns and a low phase together change the king table; the bare kings above lack the pawns,
    // and the starting position below, at phase 16, is too early.
    SetUpForEvaluation("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_FALSE(kingTableIsBlend());
    SetUpForEvaluation("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_TRUE(kingTableIsBlend());
    // Development penalties early in the game.
    EXPECT_EQ(PieceSquareValue(kKnight, kWhite, Sq("b1")), kKnightBase[Sq("b1")] - 14);
    EXPECT_EQ(PieceSquareValue(kKnight, kBlack, Sq("g8")), kKnightBase[Sq("g1")] - 17);
    EXPECT_EQ(PieceSquareValue(kBishop, kBlack, Sq("c8")), kBishopBase[Sq("c8")] - 8);
    EXPECT_EQ(g_eval.developedMinors[kWhite], 0);
}

TEST(EvaluationCache, ResizeToTheSameSizeKeepsScores)
{
    quendra_test::TestHost host;
    g_engine.callbacks = &host.callbacks;
    SetUpForEvaluation("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
    // Must follow the set-up, which frees the cache.
    ASSERT_EQ(ResizeEvalCache(16), 16u * 64);
    const int score = FullEvaluation();
    // Each side to move has its own table. One hash key picks the slot and the other is stored in
    // it, so a different position that falls on the same slot can be told apart.
    const EvalCacheEntry& entry = g_eval.cache[kWhite][g_board.hashKey[1] & g_eval.cacheMask];
    EXPECT_EQ(entry.key1, g_board.hashKey[0]);
    // The score is stored with 8192 added, which keeps it positive: the limits of -7000 and 7000
    // become 1192 and 15192.
    EXPECT_EQ(entry.scorePlus8192 - 8192, score);
    EXPECT_EQ(ResizeEvalCache(16), 16u * 64);
    EXPECT_EQ(g_eval.cache[kWhite][g_board.hashKey[1] & g_eval.cacheMask].key1, g_board.hashKey[0]);
    // Cleared so that the flag checked below can come only from the next call.
    g_board.currentPly->flags = 0;
    EXPECT_EQ(Evaluate(1, 1, -30000, 30000), score);
    EXPECT_EQ(g_board.currentPly->flags & kPlyFullEvaluation, kPlyFullEvaluation); // copied from the entry
    // A different size brings new tables, and the stored position is no longer found.
    EXPECT_EQ(ResizeEvalCache(32), 32u * 64);
    EXPECT_NE(g_eval.cache[kWhite][g_board.hashKey[1] & g_eval.cacheMask].key1, g_board.hashKey[0]);
    FreeEvalCache();
    EXPECT_EQ(g_eval.cacheEntryCount, 0u);
    EXPECT_TRUE(host.outstanding.empty()); // both blocks went back to the host
    g_engine.callbacks = nullptr;
}

TEST(EvaluationCache, ClearLeavesBothTablesZero)
{
    quendra_test::TestHost host;
    g_engine.callbacks = &host.callbacks;
    SetUpForEvaluation("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
    ASSERT_EQ(ResizeEvalCache(16), 16u * 64);
    ClearEvalCache();
    const auto tablesAreZero = [] {
        // Compares raw bytes rather than keys, so a leftover score or flag would count too.
        const auto* bytes0 = reinterpret_cast<const unsigned char*>(g_eval.cache[0]);
        const auto* bytes1 = reinterpret_cast<const unsigned char*>(g_eval.cache[1]);
        for (size_t i = 0; i < (g_eval.cacheMask + 1) * sizeof(EvalCacheEntry); ++i)
            if (bytes0[i] || bytes1[i]) return false;
        return true;
    };
    // A few stores, then more than the clear keeps track of one by one.
    for (const uint32_t writes : {3u, 40000u}) {
        for (uint32_t i = 0; i < writes; ++i) {
            const int side = static_cast<int>(i & 1);
            // The first three stores go to slots 0, 7 and 14 on alternating sides. With 40000 the
            // index wraps round the table and slots are written repeatedly, so the clear has to
            // cope with duplicates as well.
            const uint32_t index = (i * 7) & g_eval.cacheMask;
            // The key starts at 1, never 0, so even the first store is visible to the zero check.
            g_eval.cache[side][index].key1 = i + 1;
            // A store made directly into the table has to be reported, as the clear works from
            // these notes.
            NoteEvalCacheWrite(side, index);
        }
        EXPECT_FALSE(tablesAreZero());
        ClearEvalCache();
        EXPECT_TRUE(tablesAreZero()) << writes << " stores";
    }
    // Checks that the evaluation reports its own stores, which the loop above did by hand.
    FullEvaluation();
    EXPECT_FALSE(tablesAreZero());
    ClearEvalCache();
    EXPECT_TRUE(tablesAreZero()) << "after an evaluation";
    FreeEvalCache();
    g_engine.callbacks = nullptr;
}

TEST(EvaluationCache, RefusedByTheHostLeavesNoCache)
{
    quendra_test::TestHost host;
    host.refuseAbove = 1024;
    g_engine.callbacks = &host.callbacks;
    EXPECT_EQ(ResizeEvalCache(16), 0u); // 8 KB per table is above the host's limit
    EXPECT_EQ(g_eval.cache[0], nullptr);
    EXPECT_TRUE(host.outstanding.empty());
    g_engine.callbacks = nullptr;
}

TEST(EvaluateEntry, KnightAgainstKnightDrawsByCorner)
{
    SetUpForEvaluation("7k/8/8/3n4/8/8/2N5/K7 w - - 0 1");
    // Set after the position, because the set-up replaces the whole evaluation state. Both
    // positions return this score; only the result class differs when Black's king stands on g8
    // instead of the corner h8.
    g_eval.drawScore[kWhite] = 5;
    EXPECT_EQ(FullEvaluation(), 5);
    EXPECT_EQ(g_board.currentPly->flags & kPlyResultClass, 0u);
    SetUpForEvaluation("6k1/8/8/3n4/8/8/2N5/K7 w - - 0 1");
    g_eval.drawScore[kWhite] = 5;
    EXPECT_EQ(FullEvaluation(), 5);
    EXPECT_EQ(g_board.currentPly->flags & kPlyResultClass, kResultDeadDraw);
}

TEST(EvaluateEntry, ScoresStayClearOfMates)
{
    SetUpForEvaluation("7k/8/8/8/Q1Q5/1Q6/2PPPPPP/RNB1KBNR w - - 0 1");
    // The huge material lead is cut to 7000; for Black to move the same lead is cut to -7000, even
    // with the capture bonus requested.
    EXPECT_EQ(FullEvaluation(), 7000);
    SetUpForEvaluation("7k/8/8/8/Q1Q5/1Q6/2PPPPPP/RNB1KBNR b - - 0 1");
    EXPECT_EQ(Evaluate(1, kEvalCaptureBonus, -30000, 30000), -7000);
}

TEST(EvaluateEntry, QueenAndRookAgainstRookGetTheMatingBonus)
{
    SetUpForEvaluation("8/8/6r1/3k4/8/8/8/QR2K3 w - - 0 1");
    const int terms = EvalKingSafety() + EvalPieceThreats() + EvalPawns(true, false) + EvalPieces();
    // The trackers are filled by the threat term, so they are read after it. Zeros here show that
    // no second threat is pending for either side that would add to the plain sum.
    ASSERT_EQ(g_eval.threatTrackers[kBlack][1], 0);
    ASSERT_EQ(g_eval.threatTrackers[kWhite][1], 0);
    // Kings e1 and d5: 4 ranks and 1 file apart.
    const int bonus = 150 - 2 * 4 - 2 * 1 - g_eval.loneKingTable[Sq("d5")];
    // With 4 ranks and 1 file between the kings the bonus is 140 less the table value of d5.
    EXPECT_EQ(EvalPositionalTerms(kWhite, 0, kWhite, kNormalEnding), terms + bonus);
}

TEST(EvaluateEntry, LazyResultIsTheNegatedParentScoreLessTheCaptureScaled)
{
    SetUpForEvaluation("4k3/8/8/3p4/8/8/1n5P/2B1K1N1 w - - 0 1");
    // Stands in for the parent's evaluation, from which the lazy estimate of the next ply is
    // built.
    g_board.currentPly->staticEval = 40;
    MakeMove(MakeEngineMove(Sq("c1"), Sq("b2"), kMoveCapture));
    ASSERT_EQ(g_board.lastMoveGain, 416);
    // Black to move: far below alpha, so the lazy estimate answers.
    EXPECT_EQ(Evaluate(1, 0, 5000, 6000), 16 - 40 - 416);
    // The lazy answer must not be marked as a full evaluation.
    EXPECT_EQ(g_board.currentPly->flags & kPlyFullEvaluation, 0u);
    UnmakeMove();

    // White with a lone bishop has scale 0: a quick result in its favour becomes 0.
    SetUpForEvaluation("4k3/8/8/8/8/1p6/2p5/2B1K3 b - - 0 1");
    // Black's -100 turns into an advantage for White after the move, and the scale of 0 then wipes
    // it out.
    g_board.currentPly->staticEval = -100;
    MakeMove(MakeEngineMove(Sq("b3"), Sq("b2"), kMoveQuiet));
    ASSERT_EQ(g_board.lastMoveGain, 0);
    EXPECT_EQ(Evaluate(1, 0, 5000, 6000), 0);
    UnmakeMove();
}

TEST(EvaluateEntry, CaptureBonusWholeOrHalvedInCheckBeyondPlyTwo)
{
    // White in check from an undefended knight a pawn attacks.
    SetUpForEvaluation("4k3/8/8/8/8/5n2/6P1/6K1 w - - 0 1");
    ASSERT_TRUE(g_board.currentPly->flags & kPlyInCheck);
    ASSERT_EQ(g_board.hangingTotal[kBlack], 416);
    const int full = Evaluate(1, 1, -30000, 30000);
    // Each evaluation starts from a fresh state, so neither a cached score nor flags of the
    // previous mode can supply the answer.
    FreshEvaluationState();
    EXPECT_EQ(Evaluate(2, kEvalCaptureBonus, -30000, 30000), full + 416);
    EXPECT_TRUE(g_board.currentPly->flags & kPlyCaptureBonusMode);
    FreshEvaluationState();
    // The first argument is the ply: at ply 2 the hanging knight counts in full, at ply 3 half of
    // 416 is added.
    EXPECT_EQ(Evaluate(3, kEvalCaptureBonus, -30000, 30000), full + 208);
}

TEST(PieceThreats, KnightAttackedByKnightNeedsNoOverloadAnalysis)
{
    SetUpForEvaluation("k7/8/p7/1n6/3N4/4P3/8/7K w - - 0 1");
    // Each knight is guarded by a pawn, so trading knight for knight loses nothing for either
    // side.
    ASSERT_EQ(g_board.enPriseLoss[Sq("d4")], 0);
    ASSERT_EQ(g_board.enPriseLoss[Sq("b5")], 0);
    EXPECT_EQ(EvalPieceThreats(), 0);
}

TEST(PieceThreats, RookPinnedAgainstItsQueen)
{
    SetUpForEvaluation("7k/b7/8/2R5/8/4Q3/8/7K w - - 0 1");
    int acc = 0;
    // The bishop on a7 looks through c5 and d4 to the queen on e3. The threat returned is the
    // queen's value, not the rook's 640.
    EXPECT_EQ(PinThreat(kWhite, Sq("c5"), acc), 1248);
    // The shifts drop fractions: 1888 >> 7 is 14 and 1888 >> 6 is 29, so the sum is -17 - 3 - 29 =
    // -49.
    EXPECT_EQ(acc, -(((640 + 1248) >> 7) + 3) - 3 - ((640 + 1248) >> 6));
    // The rook, en prise for 224, is charged twice since the pin is worth more.
    const int e = g_board.enPriseLoss[Sq("c5")];
    // The queen guards the rook, so the loss is rook for bishop, 640 - 416.
    ASSERT_EQ(e, 224);
    // Each charge is (224 >> 6) + 6 = 9, so the whole term is -49 - 18 = -67.
    EXPECT_EQ(EvalPieceThreats(), acc - 2 * ((e >> 6) + 6));
    EXPECT_EQ(g_eval.threatTrackers[kWhite][0], e);
    EXPECT_EQ(g_eval.threatTrackers[kWhite][1], e);
}

TEST(PieceThreats, EnPrisePawnThatCanCaptureIsNotTrapped)
{
    SetUpForEvaluation("7k/8/5n2/4p3/4P3/8/8/7K w - - 0 1");
    ASSERT_EQ(g_board.enPriseLoss[Sq("e4")], 128);
    // The pawn is blocked by e5 and has nothing to capture, so the whole 128 stays at risk. With a
    // rook on d5 it can leave by capturing, and the loss becomes 0.
    EXPECT_EQ(TrappedPieceLoss(kWhite, 128, Sq("e4")), 128);
    SetUpForEvaluation("7k/8/5n2/3rp3/4P3/8/8/7K w - - 0 1");
    EXPECT_EQ(TrappedPieceLoss(kWhite, 128, Sq("e4")), 0);
}

TEST(PieceTerms, RookFilesTrappedRookBishopAndKnight)
{
    // Half-open file: 3 + 12 + mobility of 11 squares; open file: 3 + 22 + 13 squares.
    SetUpForEvaluation("7k/3p4/8/8/8/8/8/3R3K w - - 0 1");
    // The 11 squares are d2 to d6 and the six empty ones on the first rank; the enemy pawn's
    // square d7 is not counted. On the open file d7 and d8 join them, which makes 13.
    EXPECT_EQ(EvalPieces(), 3 + 12 + kRookMobilityValue[11]);
    SetUpForEvaluation("7k/p7/8/8/8/8/8/3R3K w - - 0 1");
    EXPECT_EQ(EvalPieces(), 3 + 22 + kRookMobilityValue[13]);

    SetUpForEvaluation("r2q1rk1/pppbbppp/2np1n2/4p3/4P3/2NP1N2/PPPBBPPP/R2Q2KR w - - 0 1");
    EXPECT_EQ(EvalRookMobility(Sq("h1"), Sq("g1")), -5 - 38);
    // The rook on h1 has no free square in either call. The further 38 is charged only while the
    // king beside it is marked as moved.
    g_board.movedFlag[Sq("g1")] = 0;
    EXPECT_EQ(EvalRookMobility(Sq("h1"), Sq("g1")), -5);

    SetUpForEvaluation("1n5k/B7/8/8/8/8/8/7K w - - 0 1");
    g_eval.searchSide = kWhite;
    const int asSearchSide = EvalBishopMobility(Sq("a7"), kWhite);
    g_eval.searchSide = kBlack;
    // The bishop shut in on a7 costs 164 when its owner is the side the search works for and 82
    // otherwise, so the second value is 82 higher.
    EXPECT_EQ(EvalBishopMobility(Sq("a7"), kWhite) - asSearchSide, 164 - 82);

    SetUpForEvaluation("7k/8/8/8/3N4/8/8/7K w - - 0 1");
    const int withoutQueen = EvalPieces();
    SetUpForEvaluation("7k/8/8/8/3N4/8/8/Q6K w - - 0 1");
    // Subtracting the knight-only result leaves what the queen brings: its own square value and 8
    // more.
    EXPECT_EQ(EvalPieces() - withoutQueen, PieceSquareValue(kQueen, kWhite, Sq("a1")) + 8);
}

} // namespace quendra::evaluation_test
