/*
 * Checks what happens when files cannot be written as the program closes: the old contents stay
 * whole, each failed file is reported with its place and reason, and the reports become one
 * question to the user. A simulated full disk first only counts the bytes of a normal close, then
 * the same close is repeated with the space ending at each interesting point. The question's
 * wording and the report for a missing folder are tested separately.
 */
#include "app/UnwrittenFiles.h"

#include "app/FrameDatabase.h"
#include "core/pgn/PgnGame.h"
#include "core/util/SettingsFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace talvorn;

namespace {

namespace fs = std::filesystem;

// The name of White is what sets one backup apart from another; the moves are the same each time.
CGame ExitGame(const wchar_t* white)
{
    CGame game;
    EXPECT_TRUE(ParsePgnGame(std::wstring(L"[White \"") + white + L"\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n", &game));
    return game;
}

// Gives an empty string for a file that cannot be opened, so a lost file shows up as a difference.
std::string ExitFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ExitWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps runs at the same time apart. An id can come round again, so
        // leftovers are removed before the folder is made.
        m_folder = fs::temp_directory_path() / ("exit-writes-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // What the frame writes as its window closes: the backup of the game on
    // the board, then the settings that name its move.
    std::vector<CUnwrittenFile> WriteOnClose(const CGame& game, CSettingsStore& settings)
    {
        // The second save runs even if the first one failed, so the list can hold none, one or
        // both of the files.
        std::vector<CUnwrittenFile> unwritten;
        const std::wstring folder = Utf8ToWide(m_folder.string());
        if (auto failed = SaveAutosave(game, settings, folder)) unwritten.push_back(*failed);
        if (auto failed = SaveSettingsInto(folder, settings)) unwritten.push_back(*failed);
        return unwritten;
    }

    fs::path m_folder;
};

TEST_F(ExitWritesTest, AFullDiskAtAnyPointKeepsEachOldFileWholeAndNamesEveryFileNotWritten)
{
    const fs::path backup = m_folder / "autosave.pgn";
    const fs::path settingsFile = m_folder / "kr.cfg";
    CSettingsStore settings;
    settings.SetString(L"Test:Player", L"old");
    ASSERT_TRUE(WriteOnClose(ExitGame(L"old"), settings).empty());
    // These contents are both the state restored before each cut and what a file must still hold
    // when its write failed.
    const std::string oldBackup = ExitFileBytes(backup), oldSettings = ExitFileBytes(settingsFile);

    settings.SetString(L"Test:Player", L"new, with a longer name");
    CGame game = ExitGame(L"new");
    game.GoToNodeOrdinal(3);
    std::vector<uint64_t> boundaries;
    {
        // With no limit set, this run only records the running byte totals at which writes end.
        // The inner block ends the counting before the test reads the files itself.
        ScopedWriteFailure counting(ScopedWriteFailure::kNever);
        ASSERT_TRUE(WriteOnClose(game, settings).empty());
        boundaries = counting.WriteBoundaries();
    }
    const std::string newBackup = ExitFileBytes(backup), newSettings = ExitFileBytes(settingsFile);
    ASSERT_NE(newBackup, oldBackup);
    ASSERT_NE(newSettings, oldSettings);

    // Cut at each point between two writes and in the middle of each write.
    std::vector<uint64_t> limits{0};
    // Boundaries at 100 and 250 bytes, for example, give the limits 0, 99, 100, 249 and 250:
    // nothing fits, the first write is cut, it just fits, the second is cut, everything fits.
    for (const uint64_t boundary : boundaries)
        limits.insert(limits.end(), {boundary - 1, boundary});
    for (const uint64_t limit : limits) {
        SCOPED_TRACE("failing after " + std::to_string(limit) + " bytes");
        // Puts the old files back while no limit is in force, so these writes neither fail nor use
        // up the space of the close that follows.
        std::ofstream(backup, std::ios::binary | std::ios::trunc) << oldBackup;
        std::ofstream(settingsFile, std::ios::binary | std::ios::trunc) << oldSettings;
        std::vector<CUnwrittenFile> unwritten;
        {
            ScopedWriteFailure full(limit);
            unwritten = WriteOnClose(game, settings);
        }
        // Tells whether the list names a file and, if it does, checks its path and reason as well.
        // The reason is the system's own text for ENOSPC.
        const auto named = [&](const std::wstring& what, const fs::path& path) {
            for (const CUnwrittenFile& file : unwritten)
                if (file.m_what == what) {
                    EXPECT_EQ(file.m_path, Utf8ToWide(path.string()));
                    EXPECT_EQ(file.m_reason, L"No space left on device");
                    return true;
                }
            return false;
        };
        const bool backupNamed = named(L"The game on the board", backup);
        const bool settingsNamed = named(L"The settings", settingsFile);
        // A file is either wholly old or wholly new, and the report has to say which; half-written
        // contents match neither side.
        EXPECT_EQ(ExitFileBytes(backup), backupNamed ? oldBackup : newBackup);
        EXPECT_EQ(ExitFileBytes(settingsFile), settingsNamed ? oldSettings : newSettings);
        // Rules out a file named twice and any entry besides these two.
        EXPECT_EQ(unwritten.size(), size_t{backupNamed} + size_t{settingsNamed});
        // The last boundary is the total of all writes, so it is the one limit at which nothing
        // may be reported; each smaller one must leave at least one file unwritten.
        EXPECT_EQ(unwritten.empty(), limit == boundaries.back());
        EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2)
            << "no temporary file is left";
    }

    // The next close on a disk with room writes both.
    ASSERT_TRUE(WriteOnClose(game, settings).empty());
    // The same bytes as in the counted run: the failed attempts left nothing behind in the game or
    // the settings that would change what is written.
    EXPECT_EQ(ExitFileBytes(backup), newBackup);
    EXPECT_EQ(ExitFileBytes(settingsFile), newSettings);
}

// Files of one folder that failed for one reason (one full disk) name the
// folder and the reason once, so the question fits a small screen.
TEST(UnwrittenFilesQuestion, NamesAFolderAndAReasonTheFilesShareOnce)
{
    const CUnwrittenFile game{L"The game on the board", L"/p/autosave.pgn", L"No space left on device"};
    const CUnwrittenFile settings{L"The settings", L"/p/kr.cfg", L"No space left on device"};
    const CUnwrittenFile learning{L"The engine's learning file", L"/p/Engines/Quendra13.lrn",
                                  L"No space left on device"};
    const std::wstring answers = L"\n\nGo back to save the game elsewhere?";
    EXPECT_EQ(UnwrittenFilesQuestion({game, settings}),
              L"Could not be written, kept as before:\n"
              L"The game on the board (autosave.pgn)\n"
              L"The settings (kr.cfg)\n"
              L"in /p: No space left on device" +
                  answers);
    // The reason is the same, but /p and /p/Engines are different folders, so nothing is drawn
    // together and each line carries its full path and reason.
    EXPECT_EQ(UnwrittenFilesQuestion({settings, learning}),
              L"Could not be written, kept as before:\n"
              L"The settings: /p/kr.cfg: No space left on device\n"
              L"The engine's learning file: /p/Engines/Quendra13.lrn: No space left on device" +
                  answers);
    // A file without a known place is named alone and leaves the others' folder shared.
    const CUnwrittenFile unplaced{L"The engine's learning file", L"", L""};
    // The file without a place is given second but comes last, after the line with the folder and
    // reason that the other two share.
    EXPECT_EQ(UnwrittenFilesQuestion({game, unplaced, settings}),
              L"Could not be written, kept as before:\n"
              L"The game on the board (autosave.pgn)\n"
              L"The settings (kr.cfg)\n"
              L"in /p: No space left on device\n"
              L"The engine's learning file" +
                  answers);
    // With neither path nor reason the name stands alone, without a colon or brackets after it.
    EXPECT_EQ(UnwrittenFilesQuestion({unplaced}),
              L"Could not be written, kept as before:\nThe engine's learning file" + answers);
}

} // namespace

namespace {

// A data folder that is not there (a home folder that may not be written)
// is the reason given, not "No such file or directory" of the file.
TEST(UnwrittenFilesReason, AMissingFolderIsTheReason)
{
    // Neither this folder nor its parent is created here, so the save fails although the settings
    // are empty.
    const fs::path folder = fs::temp_directory_path() / ("unwritten-" + std::to_string(::getpid())) / "talvorn";
    const auto failure = SaveSettingsInto(folder.wstring(), CSettingsStore());
    // Ends the test here if nothing was reported, because the next line reads the value.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->m_reason, L"the folder " + folder.wstring() + L" is missing");
}

} // namespace
