// The options sheet's pages without windows: what they load from and save to
// a copy of the settings store, the level types and texts, the time-control
// rows, and the engine options form over the fake engine library.

#include "dialogs/BoardSettings.h"
#include "dialogs/EngineOptionsLayout.h"
#include "dialogs/EngineParameters.h"
#include "dialogs/GeneralEngineSettings.h"
#include "dialogs/InputSettings.h"
#include "dialogs/LevelSettings.h"
#include "dialogs/SettingsSheetPages.h"
#include "dialogs/TimeControlRows.h"
#include "engineplay/tests/FakeEngineDriver.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace talvorn {
namespace {

// Each period is written as milliseconds, increment in milliseconds, and moves, where 0 moves
// means the rest of the game. `{7200000, 0, 40}` is thus 40 moves in 120 minutes.
CTimeControl Periods(std::initializer_list<TimeControlPeriod> periods)
{
    CTimeControl timeControl;
    for (const TimeControlPeriod& period : periods)
        timeControl.Add(period);
    return timeControl;
}

// Decodes the mode from the store itself, so that a test sees what was really saved and not the
// mode variable it passed in.
CAIMode StoredMode(const CSettingsStore& settings) { return CAIMode::FromBlob(settings.GetBlob(kAIModeKey)); }

TEST(SettingsSheetPages, StartTabIsStoredTabOnlyWhenPresent)
{
    struct Case {
        int stored;
        int tabs;
        int start;
    };
    // A stored tab counts only if it is below the number of tabs: 4 is the parameters tab of a
    // sheet with five, but falls back to 0 on a sheet with four. A negative index falls back too.
    for (const Case& c :
         {Case{3, 5, kEngineTab}, Case{5, 5, 0}, Case{4, 4, 0}, Case{4, 5, kParametersTab}, Case{-1, 5, 0}}) {
        CSettingsStore program;
        program.SetInt(kSettingsActivePageKey, c.stored);
        EXPECT_EQ(SettingsStartTab(program, c.tabs), c.start) << c.stored << " of " << c.tabs;
    }
    EXPECT_EQ(SettingsStartTab(CSettingsStore(), 5), 0);
}

TEST(SettingsSheetPages, BoardPageListsAndKeys)
{
    const std::vector<CComboItem> boards = BoardItems({L"Wood", L"Marble"});
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[2].m_text, L"Plain Colours");
    EXPECT_EQ(boards[2].m_data, kPlainColoursBoard);
    // The argument is an item's data, the result its position: looking for -1 finds the plain
    // colours at position 2, after the two named boards, whereas a result of -1 means that nothing
    // was found.
    EXPECT_EQ(FindComboItem(boards, -1), 2);
    // A stored index that no longer exists selects nothing; saving stores 0.
    EXPECT_EQ(FindComboItem(boards, 7), -1);

    CSettingsStore working;
    // Only the sound and board keys are present; the arrow's missing key must load as off.
    working.SetInt(L"SoundManager:Enabled", 1);
    working.SetInt(L"BmpManager:DefaultBoard", -1);
    CBoardSettings settings;
    settings.Load(working);
    EXPECT_TRUE(settings.m_sound);
    EXPECT_FALSE(settings.m_showArrow);
    EXPECT_EQ(settings.m_board, -1);
    settings.m_darkColour = 0x112233;
    settings.m_lightColour = 0xDDEEFF;
    settings.m_pieces = 0;
    settings.Save(working);
    EXPECT_EQ(working.GetInt(L"BmpManager:ColorDark", 0), 0x112233);
    EXPECT_EQ(working.GetInt(L"BmpManager:ColorLight", 0), 0xDDEEFF);
    // The default of 9 proves that the key was written: had saving left out the switched-off
    // arrow, 9 would come back instead of 0.
    EXPECT_EQ(working.GetInt(L"Zeziv:ShowArrow", 9), 0);
}

TEST(SettingsSheetPages, CustomColoursStartGreyAndReadAtMost64Bytes)
{
    const CustomColours greys = GreyCustomColours();
    EXPECT_EQ(greys[0], 0u);
    // The greys rise by 0x111111 an entry, so entry 15 is 15 * 0x111111 = 0xFFFFFF.
    EXPECT_EQ(greys[1], 0x111111u);
    EXPECT_EQ(greys[15], 0xFFFFFFu);

    CSettingsStore settings;
    // A short block changes only the colours it holds.
    const unsigned char shortBlock[5] = {1, 2, 3, 0, 9};
    settings.SetBlob(kCustomColoursKey, shortBlock, sizeof shortBlock);
    CustomColours colours = greys;
    ReadCustomColours(settings, colours);
    // The block is copied byte by byte, low byte first: 1, 2, 3, 0 become 0x030201, and the fifth
    // byte, 9, replaces only the lowest byte of the second grey, 0x111111.
    EXPECT_EQ(colours[0], 0x030201u);
    EXPECT_EQ(colours[1], 0x111109u);
    EXPECT_EQ(colours[2], greys[2]);
    // A long one is cut at 64 bytes.
    std::vector<unsigned char> longBlock(80, 0x44);
    settings.SetBlob(kCustomColoursKey, longBlock.data(), longBlock.size());
    // Sixteen colours of four bytes fill the array exactly at 64 bytes; the 16 bytes beyond must
    // be left unread, as they would land past its end.
    ReadCustomColours(settings, colours);
    EXPECT_EQ(colours[15], 0x44444444u);
    WriteCustomColours(colours, settings);
    // The whole array is written, which also replaces the stored block of 80 bytes by one of 64.
    EXPECT_EQ(settings.GetBlob(kCustomColoursKey).size(), 64u);
}

TEST(SettingsSheetPages, InputPageMissingMoveEntrySelectsNothing)
{
    CInputSettings input;
    input.Load(CSettingsStore());
    // With nothing stored, the new-move value matches no item's data, so no entry is selected,
    // while the navigation value matches the first item of its list.
    EXPECT_EQ(FindComboItem(NewMoveItems(), input.m_newMove), -1);
    EXPECT_EQ(FindComboItem(NavigationItems(), input.m_navigation), 0);
    CSettingsStore working;
    input.m_newMove = 0;
    input.m_keepAlive = true;
    input.Save(working);
    // Again the default differs from the expected value, which shows that a 0 is stored even
    // though it is none of the list's values.
    EXPECT_EQ(working.GetInt(L"AIGameController:MoveEnterType", -1), 0);
    EXPECT_EQ(working.GetInt(L"ChessFrame:KeepAlive", 0), 1);
    std::vector<intptr_t> data;
    for (const CComboItem& item : NewMoveItems())
        data.push_back(item.m_data);
    // What is stored is an item's data, not its position. The numbers are in list order, with 1024
    // before 512, so the position cannot be worked out from the value.
    EXPECT_EQ(data, (std::vector<intptr_t>{64, 128, 1024, 512, 2048}));
}

TEST(SettingsSheetPages, EnginePageHashNotListedShowsOne)
{
    // The index is used on the texts directly, so a size that is not listed, such as 3, must still
    // give a valid position, here that of "1".
    EXPECT_EQ(HashSizeTexts()[static_cast<size_t>(HashSizeIndex(3))], L"1");
    EXPECT_EQ(HashSizeTexts()[static_cast<size_t>(HashSizeIndex(64))], L"64");
    CGeneralEngineSettings engine;
    engine.Load(CSettingsStore());
    engine.m_hash = 1;
    CSettingsStore working;
    // The second argument is the engine's path. The hash size is saved whether or not an engine is
    // chosen.
    engine.Save(working, L"");
    EXPECT_EQ(working.GetInt(L"Engine:Hash", 0), 1);
    // Without a chosen engine the stored one stays.
    EXPECT_EQ(working.FindEntry(L"AIKernel:EngineName"), nullptr);
    // A hash of 0 is not written, so the 16 stored next survives the save, while the path of the
    // engine now chosen goes in.
    engine.m_hash = 0;
    engine.m_engineName = L"Fake";
    working.SetInt(L"Engine:Hash", 16);
    engine.Save(working, L"/e/fake.so");
    EXPECT_EQ(working.GetInt(L"Engine:Hash", 0), 16);
    EXPECT_EQ(working.GetString(L"AIKernel:EnginePath"), L"/e/fake.so");
}

TEST(LevelSettings, TypeAndTextOfStoredModes)
{
    struct Case {
        CAIMode mode;
        std::optional<LevelType> type;
        std::wstring text;
    };
    // A single period with time and no move count is a blitz level. A move count, several periods,
    // or a single period of 0 ms make it a time control. Times are shown in minutes, so 7200000 ms
    // for 40 moves reads 40/120'; an increment or a fixed move time is shown in seconds, 2000 ms
    // as +2".
    const std::vector<Case> cases = {
        {CAIMode::Control(Periods({{300000, 2000, 0}})), kLevelBlitz, L"5'+2\""},
        {CAIMode::Control(Periods({{7200000, 0, 40}})), kLevelTimeControls, L"40/120'"},
        {CAIMode::Control(Periods({{0, 0, 0}})), kLevelTimeControls, L"all/0'"},
        {CAIMode::Control(Periods({{7200000, 0, 40}, {3600000, 0, 20}, {1800000, 0, 0}})), kLevelTimeControls,
         L"40/120',20/60',all/30'"},
        {CAIMode::MoveTime(15000), kLevelFixedTime, L"15\""},
        {CAIMode::Depth(4), kLevelEasy, L"4"},
        {EmptyLevelMode(), std::nullopt, L""},
    };
    for (const Case& c : cases) {
        // The numeric mode type is added to the message because a mode without a level type has an
        // empty text to show.
        EXPECT_EQ(LevelTypeOfMode(c.mode), c.type) << c.mode.m_type;
        EXPECT_EQ(LevelModeText(c.mode), c.text);
    }
    EXPECT_EQ(LevelModeText(LevelDefaults(kLevelTimeControls).back()), L"40/120',20/60',all/30'");
    EXPECT_EQ(LevelDefaults(kLevelEasy).front().m_depth, 1);
}

TEST(LevelSettings, MissingModeIsEmptyAndSavesNothing)
{
    CSettingsStore working;
    CAIMode mode = LoadLevelMode(working);
    EXPECT_EQ(LevelTypeOfMode(mode), std::nullopt);
    CLevelValues values;
    values.m_seconds = L"0";
    // The missing type decides the result: 0 seconds would be out of range for a fixed time, yet
    // NoType comes back and the key is not even created.
    EXPECT_EQ(SaveLevel(LevelTypeOfMode(mode), values, mode, working), LevelSaveResult::NoType);
    EXPECT_EQ(working.FindEntry(kAIModeKey), nullptr);
}

// A value is saved only as a whole number within its edit's range; anything
// else is refused and the stored mode stays.
TEST(LevelSettings, ValuesOutsideTheirRangeAreRefused)
{
    struct Case {
        LevelType type;
        std::wstring seconds, depth, minutes, increment;
        std::optional<CAIMode> saved; // none: refused
    };
    // The cases sit on both sides of the limits: 300 seconds, depth 16 and 180 minutes pass, one
    // more is refused. Blanks around a number are accepted, letters after it are not, and
    // 99999999999 would not fit in 32 bits. Blitz needs at least one minute but allows an
    // increment of 0; an empty increment does not count as 0. Accepted values are stored in
    // milliseconds, 90 minutes as 5400000.
    const std::vector<Case> cases = {
        {kLevelFixedTime, L"1", L"", L"", L"", CAIMode::MoveTime(1000)},
        {kLevelFixedTime, L" 300 ", L"", L"", L"", CAIMode::MoveTime(300000)},
        {kLevelFixedTime, L"301", L"", L"", L"", std::nullopt},
        {kLevelFixedTime, L"99999999999", L"", L"", L"", std::nullopt},
        {kLevelFixedTime, L"0", L"", L"", L"", std::nullopt},
        {kLevelFixedTime, L"-5", L"", L"", L"", std::nullopt},
        {kLevelFixedTime, L"abc", L"", L"", L"", std::nullopt},
        {kLevelFixedTime, L"12x", L"", L"", L"", std::nullopt},
        {kLevelFixedTime, L"", L"", L"", L"", std::nullopt},
        {kLevelEasy, L"", L"16", L"", L"", CAIMode::Depth(16)},
        {kLevelEasy, L"", L"17", L"", L"", std::nullopt},
        {kLevelEasy, L"", L"", L"", L"", std::nullopt},
        {kLevelBlitz, L"", L"", L"90", L"30", CAIMode::Control(Periods({{5400000, 30000, 0}}))},
        {kLevelBlitz, L"", L"", L"180", L"0", CAIMode::Control(Periods({{10800000, 0, 0}}))},
        {kLevelBlitz, L"", L"", L"0", L"0", std::nullopt},
        {kLevelBlitz, L"", L"", L"181", L"0", std::nullopt},
        {kLevelBlitz, L"", L"", L"5", L"301", std::nullopt},
        {kLevelBlitz, L"", L"", L"5", L"", std::nullopt},
    };
    for (const Case& c : cases) {
        CLevelValues values;
        values.m_seconds = c.seconds;
        values.m_depth = c.depth;
        values.m_minutes = c.minutes;
        values.m_increment = c.increment;
        CSettingsStore working;
        // Depth 3 is stored beforehand and equals no case's expected mode, so an untouched store
        // can be told from a saved one.
        const std::vector<uint8_t> before = CAIMode::Depth(3).ToBlob();
        working.SetBlob(kAIModeKey, before.data(), before.size());
        CAIMode mode = CAIMode::Depth(3);
        const LevelSaveResult result = SaveLevel(c.type, values, mode, working);
        const std::wstring what = c.seconds + L"|" + c.depth + L"|" + c.minutes + L"|" + c.increment;
        if (c.saved) {
            EXPECT_EQ(result, LevelSaveResult::Saved) << what;
            EXPECT_TRUE(StoredMode(working) == *c.saved) << what;
        } else {
            EXPECT_EQ(result, LevelSaveResult::OutOfRange) << what;
            // A refusal must also name a field at fault, so both functions have to judge the same
            // values alike.
            EXPECT_TRUE(InvalidLevelField(c.type, values).has_value()) << what;
            EXPECT_TRUE(StoredMode(working) == CAIMode::Depth(3)) << what;
        }
    }
    CLevelValues blitz;
    blitz.m_minutes = L"5";
    blitz.m_increment = L"400";
    // The 5 minutes are in range, so the increment is the field named: 400 is above its limit of
    // 300.
    EXPECT_EQ(InvalidLevelField(kLevelBlitz, blitz), LevelField::Increment);
    EXPECT_EQ(LevelRangeOf(LevelField::Increment).m_high, 300);
}

TEST(LevelSettings, TimeControlsWithoutPeriodAreRefused)
{
    CSettingsStore working;
    CAIMode mode = CAIMode::Depth(3);
    const std::vector<uint8_t> before = mode.ToBlob();
    working.SetBlob(kAIModeKey, before.data(), before.size());
    // Default values hold no period at all. That has a result of its own, apart from OutOfRange,
    // and the stored mode stays as it was.
    EXPECT_EQ(SaveLevel(kLevelTimeControls, CLevelValues(), mode, working), LevelSaveResult::NoPeriod);
    EXPECT_TRUE(StoredMode(working) == CAIMode::Depth(3));

    CLevelValues values;
    // Milliseconds are cut to whole units, not rounded: 90500 / 60000 gives 1 minute and 2500 /
    // 1000 gives 2 seconds, so the remainders do not show in the edits.
    PutLevelValues(kLevelBlitz, CAIMode::Control(Periods({{90500, 2500, 0}})), values);
    EXPECT_EQ(values.m_minutes, L"1");
    EXPECT_EQ(values.m_increment, L"2");
}

TEST(TimeControlRows, SetAndReadBack)
{
    CTournClockRows rows;
    // The second period takes the rest of the game, so its row has the All box ticked and its
    // moves edit hidden, and no third row is needed after it. The first row hides its All box.
    const CTimeControl twoPeriods = Periods({{7200000, 0, 40}, {3600000, 0, 0}});
    rows.SetTimeControl(twoPeriods);
    EXPECT_EQ(rows.m_rows[0].m_moves, L"40");
    EXPECT_EQ(rows.m_rows[0].m_minutes, L"120");
    EXPECT_FALSE(rows.m_rows[0].m_allVisible);
    EXPECT_TRUE(rows.m_rows[1].m_all);
    EXPECT_FALSE(rows.m_rows[1].m_movesVisible);
    EXPECT_EQ(rows.m_rows[1].m_minutes, L"60");
    EXPECT_FALSE(rows.m_rows[2].m_visible);
    EXPECT_TRUE(rows.GetTimeControl() == twoPeriods);

    // One period with moves repeats on every row.
    rows.SetTimeControl(Periods({{7200000, 0, 40}}));
    for (const CTimeControlRow& row : rows.m_rows) {
        EXPECT_TRUE(row.m_visible);
        EXPECT_EQ(row.m_moves, L"40");
    }
    EXPECT_TRUE(rows.m_rows[1].m_allVisible);

    // The rest of the game alone: row 1's hidden box is ticked, its moves
    // hidden; reading takes its (empty) moves edit, which is final again.
    CTournClockRows rest;
    rest.SetTimeControl(Periods({{300000, 0, 0}}));
    EXPECT_TRUE(rest.m_rows[0].m_all);
    EXPECT_FALSE(rest.m_rows[0].m_movesVisible);
    EXPECT_FALSE(rest.m_rows[1].m_visible);
    EXPECT_TRUE(rest.GetTimeControl() == Periods({{300000, 0, 0}}));

    // 90 500 ms is 1 minute; a row of 0 minutes is skipped, the next read.
    rows.SetTimeControl(Periods({{90500, 0, 10}}));
    EXPECT_EQ(rows.m_rows[0].m_minutes, L"1");
    rows.m_rows[1].m_minutes = L"0";
    // All rows hold 10 moves in 1 minute after the call above. Row 1 is now skipped for its 0
    // minutes, but reading goes on, so row 2 with its 5 moves becomes the second period.
    rows.m_rows[2].m_moves = L"5";
    EXPECT_TRUE(rows.GetTimeControl() == Periods({{60000, 0, 10}, {60000, 0, 5}}));

    // Three rows share a height of 100, which gives 100 / 3 = 33 each: row 2 runs from 66 to 99,
    // and the last pixel is left over.
    EXPECT_EQ(CTournClockRows::RowRect(2, 3, 200, 100).top, 66);
    EXPECT_EQ(CTournClockRows::RowRect(2, 3, 200, 100).bottom, 99);
}

TEST(TimeControlRows, ClearingAllWritesTwentyAndEmptyTimeControlKeepsRowOne)
{
    CTournClockRows rows;
    rows.SetTimeControl(Periods({{7200000, 0, 40}, {3600000, 0, 0}}));
    rows.m_rows[1].m_moves.clear();
    // Unticking All means that row 1 no longer takes the rest of the game. Its empty moves edit is
    // filled with 20, and row 2 appears as its repetition, with the same 20 moves and 60 minutes.
    rows.OnAllClicked(1, false);
    EXPECT_EQ(rows.m_rows[1].m_moves, L"20");
    EXPECT_TRUE(rows.m_rows[1].m_movesVisible);
    EXPECT_TRUE(rows.m_rows[2].m_visible);
    EXPECT_EQ(rows.m_rows[2].m_moves, L"20");
    EXPECT_EQ(rows.m_rows[2].m_minutes, L"60");

    // Every row at 0 minutes: ticking a box rebuilds from no period at all.
    for (CTimeControlRow& row : rows.m_rows)
        row.m_minutes = L"0";
    rows.OnAllClicked(2, true);
    EXPECT_TRUE(rows.m_rows[0].m_visible);
    EXPECT_TRUE(rows.m_rows[0].m_movesVisible);
    EXPECT_EQ(rows.m_rows[0].m_minutes, L"");
    EXPECT_FALSE(rows.m_rows[1].m_visible);
    EXPECT_FALSE(rows.m_rows[2].m_visible);
    // The empty minutes of the remaining row yield no period, just as 0 minutes do.
    EXPECT_TRUE(rows.GetTimeControl().IsEmpty());
}

TEST(EngineOptionsLayout, MetricsRowsAndDropHeights)
{
    const CEngineFormMetrics at96 = CEngineFormMetrics::ForDpi(96, 96);
    EXPECT_EQ(std::tuple(at96.m_leftMargin, at96.m_gap, at96.m_rowHeight, at96.m_labelWidth, at96.m_textWidth,
                         at96.m_numberWidth),
              std::tuple(8, 4, 20, 72, 148, 48));
    // Every measure doubles with the resolution, from 8 to 16 for the margin and from 148 to 296
    // for the text width.
    const CEngineFormMetrics at192 = CEngineFormMetrics::ForDpi(192, 192);
    EXPECT_EQ(std::tuple(at192.m_leftMargin, at192.m_gap, at192.m_rowHeight, at192.m_labelWidth, at192.m_textWidth,
                         at192.m_numberWidth),
              std::tuple(16, 8, 40, 144, 296, 96));

    CEngineOptionsLayout layout(at96, 30);
    layout.AddCheck(L"Ponder");
    layout.AddCombo(L"Ten", std::vector<std::wstring>(10, L"v"));
    layout.AddCombo(L"Two", {L"a", L"b"});
    layout.AddNumber(L"Threads", 1, 1, true);
    const auto& items = layout.Items();
    // The check box is one item; the two combos and the number each bring a label as well, 1 + 3 *
    // 2 = 7. The ids run on from 40000 over labels and controls alike, so the number's edit, item
    // 6, has 40006.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].m_id, 40000);
    EXPECT_EQ(items[6].m_id, 40006);
    EXPECT_EQ(items[0].m_rect.top, 30);
    EXPECT_EQ(items[1].m_rect.top, 50);
    // A combo's height includes its dropped list: two entries take 3 rows of 20, which is 60,
    // while ten are held to 6 rows, 120.
    EXPECT_EQ(items[2].m_rect.Height(), 120);
    EXPECT_EQ(items[2].m_rect.left, 8 + 72 + 4);
    EXPECT_EQ(items[4].m_rect.Height(), 60);
    // The next row starts a row height and a gap below the combo, 50 + 20 + 4; the height of the
    // dropped list does not push it down. The check box before took 20 without a gap.
    EXPECT_EQ(items[3].m_rect.top, 74);
    // Equal range ends are no range.
    EXPECT_FALSE(items[6].m_range);
    EXPECT_EQ(items[6].m_rect.Width(), 48);
}

class EngineParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engines as an installation's registry file names them.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("talvorn-engines-" + std::to_string(::getpid()) + ".txt");
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before `Load` reads it. The process id in the name keeps test programs running at
        // the same time from sharing a file.
        std::ofstream(file) << "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Fake]\n@=\"" FAKE_ENGINE_PATH "\"\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Broken]\n@=\"" INCOMPLETE_ENGINE_PATH
                               "\"\n";
        ASSERT_TRUE(m_registry.Load(file.wstring()));
        std::filesystem::remove(file);
    }

    // The options a test gives the fake engine here must be in place before `LoadEngine`, which
    // reads them from the library.
    enginetest::FakeEngine m_engine;
    CRegistry m_registry;
    std::wstring m_error;
};

TEST_F(EngineParametersTest, ButtonBetweenTwoNumbersGivesTwoRowsWithOwnKeys)
{
    m_engine.Command("option option name Depth type spin default 5 min 1 max 20");
    m_engine.Command("option option name Clear Hash type button");
    m_engine.Command("option option name Width type spin default 7 min 1 max 9");
    CEngineParameters parameters;
    ASSERT_TRUE(parameters.LoadEngine(L"Fake", m_registry, m_error)) << m_error;
    EXPECT_TRUE(m_error.empty());
    CEngineOptionsLayout layout(CEngineFormMetrics::ForDpi(96, 96), 0);
    layout.AddOptions(parameters.m_options);
    // The button gets no row and no place among the options: two numbers make four items, label
    // and edit each, and Width, declared third, is option 1.
    ASSERT_EQ(layout.Items().size(), 4u);
    EXPECT_EQ(layout.Items()[1].m_kind, EngineFormControl::Number);
    EXPECT_EQ(layout.Items()[3].m_option, 1);

    CSettingsStore working;
    // Keys are the engine's name, a colon and the option's name. Depth has no key yet and so loads
    // as its default, 5.
    working.SetInt(L"Fake:Width", 3);
    std::vector<std::wstring> values = parameters.LoadValues(working);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"5", L"3"}));
    values = {L"12", L"abc"};
    parameters.SaveValues(values, working);
    EXPECT_EQ(working.GetInt(L"Fake:Depth", 0), 12);
    // Text that is no number is stored as 0; the default of -1 shows that the key really was
    // written.
    EXPECT_EQ(working.GetInt(L"Fake:Width", -1), 0);

    // Set Defaults writes every default, after which nothing differs.
    EXPECT_TRUE(parameters.DiffersFromDefaults(parameters.LoadValues(working), false, 0));
    parameters.StoreDefaults(working);
    EXPECT_FALSE(parameters.DiffersFromDefaults(parameters.LoadValues(working), false, 0));
}

TEST_F(EngineParametersTest, StrengthLimitAndEloSnapping)
{
    m_engine.Command("option option name UCI_LimitStrength type check default false");
    m_engine.Command("option option name UCI_Elo type spin default 1500 min 1000 max 2800");
    CEngineParameters parameters;
    ASSERT_TRUE(parameters.LoadEngine(L"Fake", m_registry, m_error));
    // The two options together turn on the strength limit, which has its own controls, so neither
    // is left among the options the form lists.
    EXPECT_TRUE(parameters.m_eloLimit);
    EXPECT_TRUE(parameters.ControlledOptions().empty());
    CSettingsStore working;
    // A stored 0 counts as no choice, and the default of the engine's Elo option, 1500, is used
    // instead.
    working.SetInt(L"AIKernel:SimulatedElo", 0);
    EXPECT_EQ(parameters.LoadSimulatedElo(working), 1500);
    working.SetInt(L"AIKernel:SimulatedElo", 2100);
    EXPECT_EQ(parameters.LoadSimulatedElo(working), 2100);
    EXPECT_EQ(SnapElo(1837, 1000), 1825);
    EXPECT_EQ(SimulateEloCaption(1825), L"Simulate 1825 Elo");
    // The switch alone makes the difference: with it on, even the default of 1500 differs, and
    // with it off the same Elo does not. The value list is empty as there are no listed options.
    EXPECT_TRUE(parameters.DiffersFromDefaults({}, true, 1500));
    EXPECT_FALSE(parameters.DiffersFromDefaults({}, false, 1500));
}

TEST_F(EngineParametersTest, NoOptionsNoPageAndABrokenLibraryIsReported)
{
    CEngineParameters parameters;
    // False with an empty error means there is nothing to show, as opposed to a library that
    // failed to load, which leaves a message.
    EXPECT_FALSE(parameters.LoadEngine(L"Fake", m_registry, m_error));
    EXPECT_TRUE(m_error.empty());
    m_engine.Command("option option name Depth type spin default 5 min 1 max 20");
    // The same engine is not read again; another one is.
    EXPECT_FALSE(parameters.LoadEngine(L"Fake", m_registry, m_error));
    EXPECT_FALSE(parameters.LoadEngine(L"Broken", m_registry, m_error));
    EXPECT_NE(m_error.find(L"fake_engine_incomplete"), std::wstring::npos) << m_error;
    // Loading Broken in between has made Fake another engine again, so it is read anew: the option
    // added above is found now, and the message about Broken is cleared.
    EXPECT_TRUE(parameters.LoadEngine(L"Fake", m_registry, m_error));
    EXPECT_TRUE(m_error.empty());
}

} // namespace
} // namespace talvorn
