// The training statistics and the choice of a training game, without windows.

#include "dialogs/SelectTrainingForm.h"
#include "dialogs/TrainingStatisticsForm.h"

#include "core/chess/CoordinateMove.h"
#include "core/chess/Game.h"
#include "databases/testing/StubGameDatabase.h"
#include "engineplay/TrainingStats.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace talvorn;

namespace {

// Gives each test a statistics file path in a temporary folder of its own and a fixed current
// date. The constructor creates only the folder, so a test that appends nothing sees a missing
// file, and the destructor removes the folder with whatever the test left in it.
class TrainingStatisticsFormTest : public ::testing::Test {
protected:
    TrainingStatisticsFormTest()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_folder = std::filesystem::temp_directory_path() / ("trainstats_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        m_path = (m_folder / "trn.stat").wstring();
    }
    ~TrainingStatisticsFormTest() override { std::filesystem::remove_all(m_folder); }

    // Writes one session through the program's own writer, so the form reads the same format as in
    // real use. Only the points and the date vary between tests.
    void Append(int possible, int earned, const CDateRecord& date)
    {
        AppendTrainingStat(m_path, 1, possible, earned, 0, &date);
    }
    // Formats either line with one fixed pattern, so the tests compare solved count, points and
    // percentage in a single string.
    std::wstring Text(const CTrainingStatisticsForm& form, bool total) const
    {
        return FormatTrainingStatsLine(L"%d solved, %d/%d (%0.0lf%%)", total ? form.GetTotal() : form.GetRecent());
    }

    std::filesystem::path m_folder;
    std::wstring m_path;
    // A fixed date keeps the recent period from moving with the clock.
    const CDateRecord m_today{2026, 12, 16};
};

TEST_F(TrainingStatisticsFormTest, WithoutAFileNothingIsAwardedAndNothingCanBeDeleted)
{
    CTrainingStatisticsForm form(m_path);
    form.Refresh(m_today);
    EXPECT_EQ(form.GetLevel(), 0);
    EXPECT_EQ(form.GetIconId(), 418u);
    EXPECT_EQ(form.GetLevelNameId(), kStringNoAwards);
    EXPECT_EQ(Text(form, true), L"0 solved, 0/0 (0%)");
    EXPECT_EQ(Text(form, false), L"0 solved, 0/0 (0%)");
    EXPECT_FALSE(form.CanDelete());
    // The bar keeps its three segments even when there is nothing to show, with values that add up
    // to 0.
    const std::vector<CGraphSegment> bar = form.GetTotal().BarSegments();
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].m_value + bar[1].m_value + bar[2].m_value, 0);
}

TEST_F(TrainingStatisticsFormTest, TotalsCountSessionsWithPointsAndTheRecentOnesOnlyTheLastMonth)
{
    Append(6, 4, {2026, 11, 1}); // older than a month
    Append(4, 3, {2026, 12, 10});
    Append(0, 0, {2026, 12, 11}); // no points possible: not a problem solved
    CTrainingStatisticsForm form(m_path);
    form.Refresh(m_today);
    // The sessions of 6 and 4 possible points count, giving 2 solved and 4 + 3 = 7 of 10 points.
    // The session without possible points adds nothing, not even to the solved count.
    EXPECT_EQ(form.GetTotal(), (CTrainingStatsLine{2, 7, 10}));
    EXPECT_EQ(form.GetRecent(), (CTrainingStatsLine{1, 3, 4}));
    EXPECT_EQ(Text(form, true), L"2 solved, 7/10 (70%)");
    EXPECT_EQ(Text(form, false), L"1 solved, 3/4 (75%)");
    const std::vector<CGraphSegment> bar = form.GetTotal().BarSegments();
    ASSERT_EQ(bar.size(), 3u);
    // The first segment holds the points earned and the second those missed, here 10 - 7 = 3.
    EXPECT_EQ(bar[0].m_value, 7);
    EXPECT_EQ(bar[0].m_fill, 0x00FF00u);
    EXPECT_EQ(bar[1].m_value, 3);
    EXPECT_EQ(bar[1].m_fill, 0x0000FFu);
    EXPECT_EQ(bar[1].m_label, 0xFFFFFFu);
    EXPECT_EQ(bar[2].m_fill, 0xA0A0A0u);
    EXPECT_TRUE(form.CanDelete());
}

TEST_F(TrainingStatisticsFormTest, ALevelShowsItsMedalAndDeletingStartsAfresh)
{
    // Ten sessions from 1 to 10 December, each earning 1 of 2 points, are enough for the first
    // level.
    for (int day = 0; day < 10; ++day)
        Append(2, 1, {2026, 12, 1 + day});
    CTrainingStatisticsForm form(m_path);
    form.Refresh(m_today);
    EXPECT_EQ(form.GetLevel(), 1);
    EXPECT_EQ(form.GetIconId(), 414u);
    EXPECT_EQ(form.GetLevelNameId(), kStringBronzeMedal);

    std::wstring error;
    // Delete takes the date because the form must show the empty state straight away; no Refresh
    // follows before the checks below.
    ASSERT_TRUE(form.Delete(m_today, error)) << error;
    EXPECT_EQ(form.GetLevel(), 0) << "shown at once";
    EXPECT_EQ(form.GetTotal(), CTrainingStatsLine{});
    EXPECT_FALSE(form.CanDelete());
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(TrainingStatisticsFormTest, AFileThatCannotBeDeletedIsReported)
{
    // A folder in the file's place cannot be removed as a file while it holds something.
    std::filesystem::create_directories(std::filesystem::path(m_path) / "inside");
    // Delete is called without a Refresh before it, so it has to work from the path alone.
    CTrainingStatisticsForm form(m_path);
    std::wstring error;
    EXPECT_FALSE(form.Delete(m_today, error));
    // The message must name the file, so the user can tell which one is still there.
    EXPECT_NE(error.find(L"trn.stat"), std::wstring::npos) << error;
}

// The patterns stand for resource strings, whose conversions must not read past the three numbers
// and the percentage. With 2 of 3 points the percentage is 66.67, shown as 67 without decimals and
// as 66.7 with one. A surplus %d vanishes, leaving two spaces in a row, while %s and a lone
// percent sign stay as written.
TEST(TrainingStatsLineText, ConversionsTakeTheValuesInOrderAndNothingElseIsRead)
{
    const CTrainingStatsLine line{3, 2, 3};
    const struct {
        const wchar_t* pattern;
        const wchar_t* text;
    } cases[] = {
        {L"Total Statistics: %d Problems solved\nPoints: %d/%d (%0.0lf%%)",
         L"Total Statistics: 3 Problems solved\nPoints: 2/3 (67%)"},
        {L"%.1lf", L"66.7"},
        {L"%d %d %d %d %s", L"3 2 3  %s"}, // a fourth number and a text have nothing to take
        {L"100%", L"100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTrainingStatsLine(c.pattern, line), c.text) << c.pattern;
}

TEST(TrainingStatsLineText, OneProblemTakesTheSingular)
{
    EXPECT_EQ(TrainingStatsStringId(false, 1), kStringTotalStatisticsOne);
    EXPECT_EQ(TrainingStatsStringId(true, 1), kStringRecentStatisticsOne);
    // 0 takes the plural, and so does 11, although it ends in 1.
    for (const int solved : {0, 2, 11})
        EXPECT_EQ(TrainingStatsStringId(false, solved), kStringTotalStatistics) << solved;
    EXPECT_EQ(TrainingStatsStringId(true, 0), kStringRecentStatistics);
}

// Games whose main lines are given as coordinate moves; game `failAt` cannot be read.
class LinesDatabase : public talvorn::testing::CStubGameDatabase {
public:
    // Game numbers start at 0, so the default of -1 makes no game fail.
    LinesDatabase(std::vector<std::vector<const char*>> lines, int failAt = -1)
        : m_lines(std::move(lines)), m_failAt(failAt)
    { }
    int GetGameCount() override { return static_cast<int>(m_lines.size()); }
    void ReadGame(CGame& game, int number) override
    {
        // Counted before the failure below, so an attempt that throws is counted too.
        ++reads;
        if (number == m_failAt) throw CInvalidArgException(L"Game 2 is damaged.");
        // The caller may pass a game that already holds moves; starting from a fresh one keeps
        // them out of the preview.
        game = CGame();
        for (const char* text : m_lines.at(static_cast<size_t>(number))) {
            ChessMove move;
            ParseCoordinateMove(text, move);
            game.EnterMove(move);
        }
    }
    int reads = 0;

private:
    std::vector<std::vector<const char*>> m_lines;
    int m_failAt;
};

TEST(SelectTrainingForm, OpeningTrainingPreviewsTheChosenGamesMainLine)
{
    // Game 0 has three half-moves to preview, and game 1 throws when it is read.
    LinesDatabase database({{"e2e4", "e7e5", "g1f3"}, {"d2d4"}}, 1);
    CSelectTrainingForm form(&database, true);
    EXPECT_EQ(form.GetTemplateId(), kOpeningTrainingTemplate);
    EXPECT_STREQ(form.GetHelpTopic(), L"OP_TRAINING_DIALOG");
    EXPECT_FALSE(form.CanConfirm());
    CMoveTextFormatter formatter;
    // An empty result means that no error occurred; the preview is fetched separately.
    EXPECT_EQ(form.OnSelect(0, formatter), L"");
    EXPECT_EQ(form.GetPreview(), L"1.e4 e5 2.Nf3");
    EXPECT_TRUE(form.CanConfirm());
    EXPECT_EQ(form.OnSelect(-1, formatter), L"") << "a group that only groups";
    EXPECT_EQ(form.GetPreview(), L"");
    EXPECT_FALSE(form.CanConfirm());
    // The exception from the database must come back as text instead of leaving OnSelect, and no
    // earlier preview may remain.
    EXPECT_EQ(form.OnSelect(1, formatter), L"Game 2 is damaged.");
    EXPECT_EQ(form.GetPreview(), L"");
}

TEST(SelectTrainingForm, EndgameTrainingReadsNoGameAndADoubleTapChoosesOne)
{
    LinesDatabase database({{"e2e4"}, {"d2d4"}});
    CSelectTrainingForm form(&database, false);
    EXPECT_EQ(form.GetTemplateId(), kEndgameTrainingTemplate);
    EXPECT_STREQ(form.GetHelpTopic(), L"EG_TRAINING_DIALOG");
    CMoveTextFormatter formatter;
    form.OnSelect(1, formatter);
    EXPECT_EQ(form.GetSelected(), 1);
    EXPECT_EQ(form.GetPreview(), L"");
    // The read counter proves that the game was never loaded, which an empty preview alone would
    // not show.
    EXPECT_EQ(database.reads, 0);
    // Activating a row moves the choice from game 1 to game 0 without a selection first.
    form.OnActivate(0);
    EXPECT_EQ(form.GetSelected(), 0);
    form.OnActivate(-1);
    EXPECT_EQ(form.GetSelected(), 0) << "nothing to choose keeps the choice";

    CSelectTrainingForm without(nullptr, false);
    without.OnSelect(1, formatter);
    EXPECT_FALSE(without.CanConfirm()) << "no database, no choice";
}

} // namespace
