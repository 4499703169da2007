/*
 * Opens a three-game PGN file from a temporary folder and checks which game is served next, where
 * the progress is kept, and what damaged progress or an unknown file leads to. The fixture builds
 * the folders and sets global overrides before a test and takes both away after it. Two tests
 * reopen the file with a second object, so they see the progress that reached the disk.
 */
#include "engineplay/TrainingDatabase.h"

#include "core/binary/GameTraining.h"
#include "core/chess/Game.h"
#include "databases/FileFormats.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace talvorn;

namespace {

namespace fs = std::filesystem;

class TrainingDatabaseTest : public ::testing::Test {
protected:
    TrainingDatabaseTest()
    {
        // The registry outlives a single test, so it is emptied before it is filled.
        ClearFileFormats();
        RegisterFileFormats();
        // The process id keeps parallel runs apart; the tests of one process share the name, hence
        // the removal first.
        m_folder = fs::temp_directory_path() / ("talvorn-trndb-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "data");
        fs::create_directories(m_folder / "program");
        // The user's own folders, entered by nobody else: the progress is
        // kept beside the problems even when the tests run as root.
        fs::permissions(m_folder, fs::perms::owner_all);
        fs::permissions(m_folder / "program", fs::perms::owner_all);
        SetProgramFolderOverride((m_folder / "program").wstring());
        // The temporary stream closes at the end of the statement, so the whole file is on disk
        // before a test opens it.
        std::ofstream(m_folder / "problems.pgn") << "[White \"A\"]\n\n1. e4 e5 2. Nf3 *\n\n"
                                                    "[White \"B\"]\n\n1. d4 d5 *\n\n"
                                                    "[White \"C\"]\n\n1. c4 *\n";
        m_path = (m_folder / "problems.pgn").wstring();
    }
    ~TrainingDatabaseTest() override
    {
        // The predicate may refer to a local of a finished test body, so it must be gone before
        // the next test.
        SetFolderWritablePredicate(nullptr);
        SetProgramFolderOverride(L"");
        ClearFileFormats();
        fs::remove_all(m_folder);
    }
    std::wstring White(const CGame& game) { return game.Header().m_white; }

    fs::path m_folder;
    std::wstring m_path;
};

TEST_F(TrainingDatabaseTest, ProblemsComeInTurnAndTheIndexWraps)
{
    CTrainingDatabase database;
    ASSERT_TRUE(database.Open(m_path));
    EXPECT_EQ(database.GetProgressPath(), (m_folder / "problems.trn").wstring());
    CGame game;
    std::wstring order;
    // Four loads of three games: the index runs 0, 1, 2, then 0 again, which leaves 1 as the next.
    for (int i = 0; i < 4; ++i) {
        database.LoadNextProblem(game);
        order += White(game);
    }
    EXPECT_EQ(order, L"ABCA");
    // A game without questions gets them from its main line.
    EXPECT_TRUE(HasTrainingQuestions(game, false));

    // The progress survives reopening.
    CTrainingDatabase again;
    ASSERT_TRUE(again.Open(m_path));
    EXPECT_EQ(again.GetNextIndex(), 1);
    again.LoadNextProblem(game);
    EXPECT_EQ(White(game), L"B");
}

TEST_F(TrainingDatabaseTest, DamagedOrNegativeProgressRestartsAtTheFirstProblem)
{
    // The first bytes are -2 as a little-endian 32-bit number, the second are too short for one.
    // The explicit lengths keep the zero byte.
    for (const std::string& bytes : {std::string("\xFE\xFF\xFF\xFF", 4), std::string("\x02\x00", 2)}) {
        std::ofstream(m_folder / "problems.trn", std::ios::binary) << bytes;
        CTrainingDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        EXPECT_EQ(database.GetNextIndex(), 0);
        CGame game;
        database.LoadNextProblem(game);
        EXPECT_EQ(White(game), L"A");
    }
}

TEST_F(TrainingDatabaseTest, ReadOnlyDatabaseFolderKeepsProgressInTheDataFolder)
{
    const std::wstring databaseFolder = m_folder.wstring();
    // Only the database folder is refused, without touching real permissions, which root would
    // bypass.
    SetFolderWritablePredicate([&](const std::wstring& folder) { return folder != databaseFolder; });
    CTrainingDatabase database;
    ASSERT_TRUE(database.Open(m_path));
    const fs::path progress = database.GetProgressPath();
    EXPECT_EQ(progress.parent_path(), m_folder / "program");
    EXPECT_EQ(progress.extension(), ".trn");
    EXPECT_EQ(progress.filename().string().rfind("problems-", 0), 0u) << progress;

    CGame game;
    database.LoadNextProblem(game);
    database.LoadNextProblem(game);
    EXPECT_FALSE(fs::exists(m_folder / "problems.trn"));
    CTrainingDatabase again;
    ASSERT_TRUE(again.Open(m_path));
    EXPECT_EQ(again.GetNextIndex(), 2);
}

TEST_F(TrainingDatabaseTest, WithoutDatabaseTheProblemIsEmpty)
{
    CTrainingDatabase database;
    EXPECT_FALSE(database.Open((m_folder / "none.xyz").wstring()));
    CGame game;
    // The move makes the game non-empty, so the checks below show that loading cleared it.
    game.EnterMove(ChessMove(SquareOf(4, 1), SquareOf(4, 3)));
    database.LoadNextProblem(game);
    EXPECT_EQ(game.GetCurrentPly(), 0);
    EXPECT_EQ(game.GetMainLine().GetSize(), 0);
    EXPECT_FALSE(database.SaveProgress());
}

} // namespace
