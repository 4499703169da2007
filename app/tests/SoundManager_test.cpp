/*
 * Checks the reading of wave files and the choice of a sound for each event of a game. Wave files
 * are built byte by byte, in memory for the parser and in a temporary folder for the sound
 * manager. The manager gets a player that only records file names, so a test plays events, or lets
 * a game notify the manager as its listener, and then compares the recorded names.
 */
#include "app/SoundManager.h"
#include "app/WaveFile.h"
#include "core/pgn/PgnGame.h"
#include "databases/books/BookRandom.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdlib.h>

using namespace talvorn;
namespace fs = std::filesystem;

namespace {

// Keeps only the file name of what is played, because the temporary folder differs from run to
// run.
class CRecordingPlayer : public IWavePlayer {
public:
    explicit CRecordingPlayer(std::vector<std::wstring>& played) : m_played(played) { }
    void Play(const std::wstring& path) override
    {
        m_played.push_back(fs::path(WideToUtf8(path)).filename().wstring());
    }
    // A reference, since the manager takes ownership of the player and the test still has to read
    // the list; the list must outlive the player.
    std::vector<std::wstring>& m_played;
};

// Builds a RIFF file with a 16-byte format chunk at 8000 Hz. The sizes are little-endian, and the
// outer one counts "WAVE" and all chunks after it. Two channels of 16 bits, for example, give
// frames of 4 bytes and 32000 bytes a second.
std::string WaveBytes(uint16_t tag, uint16_t channels, uint16_t bits, const std::string& data, bool oddChunk = false)
{
    const auto le16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    const auto le32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    std::string body = "WAVE";
    // The chunk states 3 bytes but takes up 4, so a reader that skips only the stated size looks
    // for the format chunk one byte too early.
    if (oddChunk) body += "LIST" + le32(3) + "abc" + std::string(1, '\0'); // padded to even
    body += "fmt " + le32(16) + le16(tag) + le16(channels) + le32(8000) + le32(8000 * channels * bits / 8) +
        le16(static_cast<uint16_t>(channels * bits / 8)) + le16(bits);
    body += "data" + le32(static_cast<uint32_t>(data.size())) + data;
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

std::optional<CPcmClip> Parse(const std::string& bytes)
{
    return ParseWaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(WaveFile, PcmOfEightAndSixteenBitsOnly)
{
    // Eight-bit samples are unsigned around 0x80 and come out as signed 16-bit, low byte first:
    // 0x80 becomes 0, 0xFF becomes 0x7F00 and 0x00 becomes 0x8000. The explicit length keeps the
    // zero byte in the string.
    const auto eight = Parse(WaveBytes(1, 1, 8, std::string("\x80\xFF\x00", 3), true));
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->m_format.channels, 1);
    EXPECT_EQ(eight->m_format.sampleRate, 8000u);
    EXPECT_EQ(eight->m_samples, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x7F, 0x00, 0x80}));
    const auto stereo = Parse(WaveBytes(1, 2, 16, std::string("\x01\x02\x03\x04\x05", 5))); // half a frame cut
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->m_samples, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(Parse(WaveBytes(3, 1, 32, std::string(8, '\0'))));  // float
    EXPECT_FALSE(Parse(WaveBytes(1, 6, 16, std::string(12, '\0')))); // six channels
    EXPECT_FALSE(Parse(WaveBytes(1, 1, 24, std::string(6, '\0'))));
    std::string cut = WaveBytes(1, 1, 16, std::string(8, '\0'));
    // The format data starts at byte 20 and ends at 36, so 30 bytes leave 10 of its 16.
    EXPECT_FALSE(Parse(cut.substr(0, 30))); // inside the format chunk
    EXPECT_FALSE(Parse("RIFF\x04\0\0\0WAVX"));
    EXPECT_FALSE(Parse(""));
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "talvorn-sounds-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // Stands in for the lookup of the user's side: 0 is White, 1 is Black, and a negative
        // value means that no side is the user's.
        m_manager.m_findUserSide = [this](const CGame&, int& side) {
            side = m_userSide;
            return m_userSide >= 0;
        };
    }
    void TearDown() override { fs::remove_all(m_folder); }
    void Make(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            std::ofstream(m_folder / name) << WaveBytes(1, 1, 8, "\x80");
    }
    std::wstring Folder() const { return Utf8ToWide(m_folder.string()); }

    fs::path m_folder;
    // Declared before the manager, whose player refers to it: members are built in this order and
    // destroyed in reverse.
    std::vector<std::wstring> m_played;
    CSoundManager m_manager{std::make_unique<CRecordingPlayer>(m_played)};
    int m_userSide = 0;
};

TEST_F(SoundManagerTest, NumberedVariantsUpToTheFirstGap)
{
    Make({"move.wav", "move2.wav", "move3.wav", "capture2.wav", "castle.wav", "castle3.wav", "newgame.wav"});
    m_manager.LoadSounds(Folder());
    EXPECT_EQ(m_manager.Variants(kSoundMove).size(), 3u);
    EXPECT_EQ(m_manager.Variants(kSoundCapture).size(), 1u); // capture2.wav alone still counts
    EXPECT_EQ(m_manager.Variants(kSoundCastle).size(), 1u);  // castle3.wav is behind the gap
    EXPECT_TRUE(m_manager.Variants(kSoundIllegal).empty());
    EXPECT_TRUE(m_manager.Variants(0).empty());

    // A fixed seed makes the picks repeatable. Sixty plays are plenty to hear three variants, and
    // the set drops order and repeats.
    SeedBookRandom(12345);
    std::set<std::wstring> heard;
    for (int i = 0; i < 60; ++i)
        m_manager.PlayEvent(kSoundMove);
    heard.insert(m_played.begin(), m_played.end());
    EXPECT_EQ(heard, (std::set<std::wstring>{L"move.wav", L"move2.wav", L"move3.wav"}));
    m_played.clear();
    m_manager.PlayEvent(kSoundIllegal); // no file: silent
    EXPECT_TRUE(m_played.empty());

    // Switched off nothing plays, the new game neither.
    CSettingsStore settings;
    // Both events played below have files in the folder, so the silence comes from the setting.
    settings.SetInt(kSoundEnabledKey, 0);
    m_manager.LoadSettings(settings);
    m_manager.PlayEvent(kSoundNewGame);
    m_manager.PlayEvent(kSoundMove);
    EXPECT_TRUE(m_played.empty());
}

TEST_F(SoundManagerTest, GameEventsChooseTheirSound)
{
    // Each event gets one sound named after its row number, so the recorded names tell which event
    // was chosen. The files need not exist, as the player never opens them.
    for (int row = kSoundNewGame; row <= kSoundUserWin; ++row)
        m_manager.AddVariant(row, L"/s/" + std::to_wstring(row) + L".wav");
    CGame game;
    game.AddTreeListener(&m_manager);
    game.AddResultListener(&m_manager);
    // 1. e4 d5 2. exd5 Nf6 3. Bb5+ c6 4. Nf3 e6 5. O-O, and a null move.
    for (const ChessMove move : {ChessMove(33, 35), ChessMove(30, 28), ChessMove(35, 28), ChessMove(55, 45),
                                 ChessMove(40, 12), ChessMove(22, 21), ChessMove(48, 42), ChessMove(38, 37)})
        game.EnterMove(move);
    // Squares count up the files, eight to each: e2 is 4 * 8 + 1 = 33. The third move, 35 to 28,
    // takes on d5 and gives the only 4.wav; the check on b5 sounds like any other move.
    EXPECT_EQ(
        m_played,
        (std::vector<std::wstring>{L"3.wav", L"3.wav", L"4.wav", L"3.wav", L"3.wav", L"3.wav", L"3.wav", L"3.wav"}));
    m_played.clear();
    game.EnterMove(ChessMove(32, 48)); // e1-g1: castling
    game.EnterMove(ChessMove());       // a null move
    EXPECT_EQ(m_played, (std::vector<std::wstring>{L"5.wav"}));
    m_played.clear();

    // From a1 to h8, which is refused; its sound is the 6.wav that heads the list compared at the
    // end.
    EXPECT_FALSE(m_manager.OnBoardMove(ChessMove(0, 63)));
    struct Case {
        GameResult result;
        int userSide;
        bool userWin;
    };
    const Case cases[] = {
        {GameResult::WhiteWins, 0, true}, {GameResult::BlackWins, 1, true},   {GameResult::BlackWins, 0, false},
        {GameResult::Draw, 0, false},     {GameResult::WhiteWins, -1, false},
    };
    for (const Case& c : cases) {
        m_userSide = c.userSide;
        // Going back to an unfinished game makes each result a change, also where two cases in a
        // row end in BlackWins.
        game.SetResultAndNotify(GameResult::Ongoing, 0);
        game.SetResultAndNotify(c.result, 0);
    }
    // After the refused move only the two wins of the user's own side sound; a loss, a draw and a
    // game without a user's side stay silent.
    EXPECT_EQ(m_played, (std::vector<std::wstring>{L"6.wav", L"7.wav", L"7.wav"}));
    game.RemoveTreeListener(&m_manager);
    game.RemoveResultListener(&m_manager);
}

} // namespace
