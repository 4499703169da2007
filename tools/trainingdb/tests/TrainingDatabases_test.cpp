/*
 * These tests build the shipped databases, write them as PGN and read them back through the game
 * database layer, so they cover the content and the round trip together. The tactics test repeats
 * the mate search on the games as read, independently of the questions stored in them. Broken
 * problems and endgames must throw, and the openings are checked for grouping, unique names and
 * the moves added to equal names. A fixture supplies the file formats and a scratch folder to each
 * test.
 */
#include "core/binary/TrainingAnnotation.h"
#include "core/binary/TrainingQuestion.h"
#include "core/chess/Game.h"
#include "databases/FileFormats.h"
#include "databases/GameDatabase.h"
#include "platform/MappedFile.h"
#include "platform/Utf8.h"
#include "tools/trainingdb/MateSearch.h"
#include "tools/trainingdb/TrainingGames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using namespace talvorn;
namespace fs = std::filesystem;

namespace {

// Sets up the registered file formats, which outlive a single test, and a temporary folder, and
// undoes both afterwards.
class TrainingDatabasesTest : public ::testing::Test {
protected:
    TrainingDatabasesTest()
    {
        // Cleared first, so that each test starts from exactly one registration whatever ran
        // before.
        ClearFileFormats();
        RegisterFileFormats();
        // The process id keeps test processes running at the same time apart; whatever an earlier
        // run left under that name is removed.
        m_folder = fs::temp_directory_path() / ("talvorn-trainingdb-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    ~TrainingDatabasesTest() override
    {
        ClearFileFormats();
        fs::remove_all(m_folder);
    }

    // The games written as the program's file and opened as the program does.
    std::unique_ptr<CGameDatabase> WriteAndOpen(const char* name, const std::vector<CGame>& games)
    {
        const fs::path path = m_folder / name;
        WritePgnFile(path.string(), games);
        CDatabaseOpenContext context;
        return OpenGameDatabase(path.wstring(), context, false, true);
    }

    fs::path m_folder;
};

// Makes answers comparable whatever their order: questions list the main-line move first, while
// the search returns generation order. With squares 0 to 63, from * 64 + to is unique per pair,
// and the promotion piece is kept beside it.
std::set<std::pair<int, int>> MoveSet(const std::vector<ChessMove>& moves)
{
    std::set<std::pair<int, int>> set;
    for (const ChessMove& move : moves)
        set.insert({move.from * 64 + move.to, move.promotion});
    return set;
}

TEST_F(TrainingDatabasesTest, EveryTacticsProblemAsReadBackAcceptsExactlyTheMovesThatMateInTime)
{
    std::vector<CGame> games;
    for (const TacticsProblem& problem : TacticsProblems())
        games.push_back(BuildTacticsGame(problem));
    const auto database = WriteAndOpen("Tactics.pgn", games);
    ASSERT_NE(database, nullptr);
    // Asserted, since the loop below pairs game and problem by number.
    ASSERT_EQ(database->GetGameCount(), static_cast<int>(TacticsProblems().size()));

    for (int number = 0; number < database->GetGameCount(); ++number) {
        const TacticsProblem& problem = TacticsProblems()[static_cast<size_t>(number)];
        SCOPED_TRACE(WideToUtf8(problem.title));
        CGame game;
        database->ReadGame(game, number);
        // Replayed alongside the line, so each search runs on the position its question is asked
        // in.
        CPosition position = game.GetStartPosition();
        EXPECT_TRUE(position.IsValidSetup());
        const CMoveLine& line = game.GetMainLine();
        ASSERT_EQ(line.GetSize(), 2 * problem.mateIn - 1);
        int questions = 0;
        // Even plies are the solver's moves; the odd ones are the defender's replies.
        for (int ply = 0; ply < line.GetSize(); ply += 2) {
            // Mirrors where BuildTacticsGame puts the question: on the node before the move.
            const CAnnotationList& list = ply == 0 ? game.GetRootNode().m_annotations : line[ply - 1].m_annotations;
            const CTrainingQuestion* question = GetTrainingQuestion(list);
            ASSERT_NE(question, nullptr) << "ply " << ply;
            ++questions;
            const int left = problem.mateIn - ply / 2;
            std::vector<ChessMove> best;
            question->GetBestAnswerMoves(best);
            EXPECT_EQ(best.front(), line[ply].GetMove()) << "the main line is the first answer";
            const std::vector<ChessMove> mating = MovesMatingWithin(position, left);
            EXPECT_EQ(MoveSet(best), MoveSet(mating)) << "ply " << ply;
            // The counterpart of the builder's exception: only a mating move after ply 0 may have
            // alternatives.
            if (ply == 0 || left > 1) {
                EXPECT_EQ(mating.size(), 1u) << "one solution at ply " << ply;
            }
            if (left > 1) {
                EXPECT_FALSE(MatesWithin(position, left - 1)) << "no shorter mate at ply " << ply;
            }
            for (const CTrainingAnswer& answer : question->m_answers)
                EXPECT_FALSE(answer.text.GetPreferredText().text.empty()) << "every answer has the tutor's reply";
            // Plays the solver's move and the reply. The last round has no reply: in a mate in 2
            // with three plies, the round at ply 2 plays only step 2.
            for (int step = ply; step < std::min(ply + 2, line.GetSize()); ++step) {
                CMoveUndo undo;
                position.MakeMove(line[step].GetMove(), undo);
            }
        }
        EXPECT_EQ(questions, problem.mateIn);
        EXPECT_TRUE(IsCheckmated(position));
    }
}

TEST_F(TrainingDatabasesTest, FaultyProblemsAreRefused)
{
    // Every row breaks a different rule, so that each check in the builder is reached. The
    // positions are otherwise playable; the wrong length, for example, is one move where a mate in
    // 2 needs three.
    const TacticsProblem faulty[] = {
        // Black to move while White is in check.
        {L"illegal", L"6k1/8/8/8/8/8/8/R3K1r1 b - - 0 1", 1, L"Rg2", L"", L""},
        // Qh8# and Qb7# both mate.
        {L"two mates", L"k7/8/1K6/8/8/8/8/7Q w - - 0 1", 1, L"Qh8#", L"", L""},
        {L"no mate", L"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1, L"Ra7", L"", L""},
        {L"a shorter mate", L"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 2, L"Ra7 h6 Ra8#", L"", L""},
        {L"wrong length", L"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 2, L"Ra8#", L"", L""},
        {L"not a move", L"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1, L"Rb8#", L"", L""},
        {L"tempting mate", L"k7/8/1K6/8/8/8/8/5R2 w - - 0 1", 1, L"Rf8#", L"", L"", L"Rf8", L""},
    };
    for (const TacticsProblem& problem : faulty)
        EXPECT_THROW(BuildTacticsGame(problem), TrainingContentError) << WideToUtf8(problem.title);
    // The position itself is legal, so only the rule that White moves first can refuse it.
    EXPECT_THROW(BuildEndgameGame({L"g", L"Black to move", L"8/8/8/4k3/8/8/8/R3K3 b - - 0 1", false}),
                 TrainingContentError);
    // White has two kings here, which must be refused as an illegal setup.
    EXPECT_THROW(BuildEndgameGame({L"g", L"two kings", L"8/8/8/4k3/8/8/8/R3KK2 w - - 0 1", false}),
                 TrainingContentError);
}

TEST_F(TrainingDatabasesTest, EndgamesReadBackAsLegalStartPositionsUnderTheirGroup)
{
    std::vector<CGame> games;
    for (const EndgamePosition& position : EndgamePositions())
        games.push_back(BuildEndgameGame(position));
    const auto database = WriteAndOpen("Endgames.pgn", games);
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(database->GetGameCount(), static_cast<int>(EndgamePositions().size()));
    for (int number = 0; number < database->GetGameCount(); ++number) {
        const EndgamePosition& expected = EndgamePositions()[static_cast<size_t>(number)];
        CGame game;
        database->ReadGame(game, number);
        EXPECT_EQ(game.Header().m_white, expected.group);
        // The name carries its outcome as a suffix, so start and end are compared separately.
        EXPECT_TRUE(game.Header().m_black.starts_with(expected.name)) << WideToUtf8(game.Header().m_black);
        EXPECT_TRUE(game.Header().m_black.ends_with(expected.drawn ? L"(White holds the draw)" : L"(White wins)"));
        EXPECT_EQ(game.Header().GetResult(), expected.drawn ? GameResult::Draw : GameResult::WhiteWins);
        // Shows that the FEN survived the file: the position read back equals one set up straight
        // from the table.
        EXPECT_EQ(game.GetStartPosition(), CPosition(expected.fen)) << WideToUtf8(expected.name);
        EXPECT_TRUE(game.GetStartPosition().IsValidSetup()) << WideToUtf8(expected.name);
        EXPECT_EQ(game.GetMainLine().GetSize(), 0);
    }
}

TEST_F(TrainingDatabasesTest, OpeningsHoldTheMainLinesOfTheEcoTablesGroupedByOpening)
{
    // Must outlive the views in `tables`, which point into the mapped data.
    std::vector<std::unique_ptr<CMappedFile>> files;
    std::vector<std::string_view> tables;
    for (const char* name : {"a.tsv", "b.tsv", "c.tsv", "d.tsv", "e.tsv"}) {
        auto& file = files.emplace_back(std::make_unique<CMappedFile>());
        ASSERT_TRUE(file->Open(Utf8ToWide(std::string(ECO_TABLES_DIR) + "/" + name))) << ECO_TABLES_DIR << "/" << name;
        tables.emplace_back(reinterpret_cast<const char*>(file->Data()), file->Size());
    }
    const auto database = WriteAndOpen("Openings.pgn", BuildOpeningGames(tables));
    ASSERT_NE(database, nullptr);
    const int count = database->GetGameCount();
    EXPECT_GT(count, 1000);

    // Every change of opening closes the previous group, and closing one a second time fails the
    // insert. The first entry is the empty start value, which stands for no opening.
    std::set<std::wstring> closedGroups;
    std::wstring group;
    bool sicilianNajdorf = false;
    std::set<std::wstring> names;
    std::vector<std::wstring> alekhine;
    for (int number = 0; number < count; ++number) {
        CGameHeader header;
        database->ReadHeader(header, number);
        // Lines of one opening and name are told apart by their moves.
        EXPECT_TRUE(names.insert(header.m_white + L"|" + header.m_black).second) << WideToUtf8(header.m_black);
        if (header.m_black.starts_with(L"B03 Alekhine Defense")) alekhine.push_back(header.m_black);
        // The next check relies on this length: three characters and a blank make up the four that
        // are compared.
        ASSERT_EQ(header.m_eco.size(), 3u) << number;
        EXPECT_EQ(header.m_black.substr(0, 4), header.m_eco + L" ");
        EXPECT_EQ(header.m_black.find(L','), std::wstring::npos) << "no sub-variations";
        if (header.m_white != group) {
            EXPECT_TRUE(closedGroups.insert(group).second) << "one run per opening: " << WideToUtf8(header.m_white);
            group = header.m_white;
        }
        sicilianNajdorf |= header.m_white == L"Sicilian Defense" && header.m_black == L"B90 Najdorf Variation";
    }
    EXPECT_TRUE(sicilianNajdorf);
    // Three lines share this name and each extends the one before, so each shows just its last
    // move. The order expected is that of the table, which the stable sort has to keep.
    EXPECT_EQ(alekhine,
              (std::vector<std::wstring>{L"B03 Alekhine Defense 3.d4", L"B03 Alekhine Defense 3...d6",
                                         L"B03 Alekhine Defense 4.c4"}));

    // The loop above read headers only; this makes sure moves were stored as well.
    CGame last;
    database->ReadGame(last, count - 1);
    EXPECT_GT(last.GetMainLine().GetSize(), 0);
}

} // namespace
