/*
 * Drives the media model with a fake view, a fake player and a real message queue, and checks what
 * reaches the board, the view and the player. A test fires script commands through the player on a
 * second thread, then pumps the queue on its own thread, and only after that looks at the game.
 * Play, pause, seek and volume calls go straight to the model, and the player answers with events
 * before the call returns. The tests rely on this split: what is seen before a pump is the direct
 * effect, what is seen after it was queued.
 */
#include "views/media/MediaModel.h"
#include "views/media/MediaTimeText.h"

#include "core/chess/Game.h"
#include "core/tests/GameTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace talvorn::media {
namespace {

// Keeps the last value the model sent for each control and collects the error texts, so a test can
// compare them afterwards.
class CFakeView : public IMediaView {
public:
    void SetTimeText(const std::wstring& text) override { m_text = text; }
    void SetPositionSlider(const CPositionSlider& slider) override { m_slider = slider; }
    void SetPositionValue(int seconds) override { m_position = seconds; }
    void SetVolumeValue(int volume) override { m_volume = volume; }
    void StartTimer() override { m_timer = true; }
    void KillTimer() override { m_timer = false; }
    void RefreshButtons() override { }
    void ShowPlayerError(const std::wstring& text) override
    {
        m_errors.push_back(text);
        // Stays true once an error has come during an event, so a later, well-timed error cannot
        // hide it. The pointer must be set before an error is shown.
        m_errorDuringEvent = m_errorDuringEvent || *m_inEvent;
    }
    void ReportFailure(const std::wstring& text) override { m_failures.push_back(text); }

    std::wstring m_text;
    CPositionSlider m_slider;
    // Neither -1 here nor 1 for the volume is a value the tests expect, so a control the model
    // never set stands out.
    int m_position = -1;
    int m_volume = 1;
    bool m_timer = false;
    std::vector<std::wstring> m_errors;
    std::vector<std::wstring> m_failures;
    bool* m_inEvent = nullptr;
    bool m_errorDuringEvent = false;
};

// A player that reports state and position changes on the calling thread
// as the plug-in does, and script events from a thread of its own.
class CFakePlayer : public IMediaPlayer {
public:
    explicit CFakePlayer(IMediaPlayerEvents& events) : m_events(&events) { }
    bool SetFileName(const std::wstring& path) override
    {
        // The name is stored before the events go out, so a handler that asks for it gets the new
        // file. The call returns true even for a file that fails: the failure is told by the event
        // alone.
        m_file = path;
        ChangeState(PlayState::Stopped);
        if (path.ends_with(L".bad")) {
            // The plug-in fires its error while it holds the firing lock.
            m_inEvent = true;
            m_events->OnPlayerError();
            m_inEvent = false;
        }
        return true;
    }
    std::wstring GetFileName() override { return m_file; }
    bool Play() override
    {
        ++m_plays;
        ChangeState(PlayState::Playing);
        return true;
    }
    bool Pause() override
    {
        ++m_pauses;
        ChangeState(PlayState::Paused);
        return true;
    }
    bool Stop() override
    {
        ChangeState(PlayState::Stopped);
        return true;
    }
    double GetDuration() override { return m_duration; }
    double GetCurrentPosition() override { return m_position; }
    bool SetCurrentPosition(double seconds) override
    {
        // The new position is in place before the report, which carries both values, for example
        // 12.9 and 70 for a seek to 70.
        const double old = m_position;
        m_position = seconds;
        ++m_seeks;
        if (m_events) m_events->OnPositionChange(old, seconds);
        return true;
    }
    int GetVolume() override { return m_volume; }
    bool SetVolume(int volume) override
    {
        m_volume = volume;
        return true;
    }
    bool SetSendPlayStateChangeEvents(bool) override { return true; }
    bool SetAutoStart(bool) override { return true; }
    std::wstring GetErrorDescription() override { return L"Unknown format"; }
    std::wstring Failure() const override { return L"failed"; }
    // State and position changes are no longer reported after this, though the calls still work.
    void Disconnect() override { m_events = nullptr; }

    // Script events (type, text) as the decode thread fires them.
    void FireScript(const std::vector<std::pair<std::u16string, std::u16string>>& events)
    {
        // Joining the thread means all the commands have been handed over when this returns, so
        // the next pump finds them. The events pointer is used unchecked, so the player must still
        // be connected.
        std::thread decoder([&] {
            for (const auto& [type, text] : events)
                m_events->OnScriptCommand(type, text);
        });
        decoder.join();
    }

    IMediaPlayerEvents* m_events;
    std::wstring m_file;
    PlayState m_state = PlayState::NotOpen;
    double m_duration = 100.7;
    double m_position = 0;
    int m_volume = 0;
    int m_plays = 0;
    int m_pauses = 0;
    int m_seeks = 0;
    bool m_inEvent = false;

private:
    void ChangeState(PlayState state)
    {
        // The state changes before the report, so a handler sees the new one. A change to the same
        // state is reported too, as when a stopped player gets a file.
        const PlayState old = std::exchange(m_state, state);
        if (m_events) m_events->OnPlayStateChange(static_cast<int>(old), static_cast<int>(state));
    }
};

// Builds a command's text: two 32-bit words, lowest byte first, then the payload, all in six-bit
// form. Type 4 with parameter 128 starts with the bytes 4 0 0 0 128 0 0 0 before encoding.
std::u16string Command(uint32_t type, uint32_t parameter, std::vector<uint8_t> payload = {})
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : {type, parameter})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return EncodeSixBit(bytes);
}

std::pair<std::u16string, std::u16string> NewGame() { return {u"GA", Command(1, 0)}; }

// The move is looked up in the given game, so it must be legal there. A move meant to follow a new
// game therefore needs a fresh game, not the board as it stands before the command is applied.
std::pair<std::u16string, std::u16string> PlayMove(const CGame& game, const char* move)
{
    const ChessMove m = Legal(game, move);
    return {u"GA", Command(4, 128, {static_cast<uint8_t>(m.from), static_cast<uint8_t>(m.to), 0, m.promotion})};
}

class CModeLog : public IMediaStateListener {
public:
    CModeLog(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) { }
    void OnMediaStateChanged(int state) override { m_log.push_back(m_name + std::to_string(state)); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// The model is the last member: it is built after the view and the queue it refers to, and
// destroyed before them.
class MediaModelTest : public ::testing::Test {
protected:
    MediaModelTest()
    {
        m_model.SetGame(&m_game);
        // No player exists yet, so the view watches a flag that stays false until a test points it
        // at the player's own.
        m_view.m_inEvent = &m_inEventNever;
    }
    // Valid only once the model has made a player, by being shown or by playing a file.
    CFakePlayer& Player() { return *m_player; }
    size_t Pump() { return m_queue.PumpPending(); }
    void PlayLesson(const std::wstring& file)
    {
        m_model.PlayFile(file);
        // Set after the call because the first file may be what creates the player. An error fired
        // inside that call is therefore not measured against the player's flag.
        m_view.m_inEvent = &Player().m_inEvent;
    }

    CMessageQueue m_queue;
    CFakeView m_view;
    CGame m_game;
    CFakePlayer* m_player = nullptr;
    int m_created = 0;
    bool m_installed = true;
    bool m_inEventNever = false;
    CMediaModel m_model{m_view,
                        [this](IMediaPlayerEvents& events) -> std::unique_ptr<IMediaPlayer> {
                            ++m_created;
                            if (!m_installed) return nullptr;
                            auto player = std::make_unique<CFakePlayer>(events);
                            // The model owns the player; the fixture keeps a plain pointer to look
                            // inside it.
                            m_player = player.get();
                            return player;
                        },
                        [this] { return m_installed; }, [] { return -3000; }, m_queue};
};

TEST(MediaTimeText, MinutesAndSeconds)
{
    // Minutes start again after 999: 60061 seconds are 1001 minutes and 1 second, shown as 01:01.
    // Negative times show as zero.
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"00:00"},      {59, L"00:59"},    {61, L"01:01"},    {5999, L"99:59"}, {6000, L"100:00"},
        {59999, L"999:59"}, {60000, L"00:00"}, {60061, L"01:01"}, {-5, L"00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatMediaTime(seconds), text) << seconds;
    EXPECT_EQ(FormatMediaTimes(75, 3600), L"01:15/60:00");
}

TEST_F(MediaModelTest, APlayerIsMadeOnceWithTheStoredVolumeAndAFailedOneIsNotTriedAgain)
{
    EXPECT_FALSE(m_model.HasPlayer());
    m_model.OnShown();
    ASSERT_TRUE(m_model.HasPlayer());
    EXPECT_EQ(Player().m_volume, -3000);
    EXPECT_EQ(m_view.m_volume, -3000);
    m_model.Play();
    EXPECT_EQ(m_created, 1);

    CFakeView view;
    int tries = 0;
    // Three calls that would each want a player lead to a single try, and the model stays stopped.
    CMediaModel failing(
        view,
        [&](IMediaPlayerEvents&) -> std::unique_ptr<IMediaPlayer> {
            ++tries;
            return nullptr;
        },
        [] { return true; }, [] { return 0; }, m_queue);
    failing.OnShown();
    failing.PlayFile(L"a.lesson");
    failing.Pause();
    EXPECT_FALSE(failing.HasPlayer());
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(failing.GetMediaMode(), kMediaStopped);
}

TEST_F(MediaModelTest, LessonCommandsWaitForTheirOwnFilesSnapshot)
{
    PlayLesson(L"one.lesson");
    EXPECT_EQ(m_model.GetMediaMode(), kMediaPlaying);
    // The duration of 100.7 seconds is cut to whole seconds.
    EXPECT_EQ(m_model.GetPositionSlider().m_maximum, 100);
    // Before the lesson's new game its moves are not applied.
    Player().FireScript({PlayMove(m_game, "d2d4")});
    Pump();
    EXPECT_EQ(m_game.GetCurrentPly(), 0);
    Player().FireScript({NewGame(), PlayMove(m_game, "e2e4")});
    Pump();
    EXPECT_EQ(LineText(m_game.GetMainLine()), "e2e4");

    // Commands of the first file still queued when the second starts are dropped,
    // and the second file's moves wait for its own snapshot.
    Player().FireScript({NewGame()});
    PlayLesson(L"two.lesson");
    EXPECT_EQ(Player().m_plays, 2);
    // This move is legal after e2e4, so it would be added if the first file's snapshot still
    // counted for the second.
    Player().FireScript({PlayMove(m_game, "e7e5")});
    Pump();
    EXPECT_EQ(LineText(m_game.GetMainLine()), "e2e4");
    CGame fresh;
    Player().FireScript({NewGame(), PlayMove(fresh, "c2c4")});
    Pump();
    EXPECT_EQ(LineText(m_game.GetMainLine()), "c2c4");
}

TEST_F(MediaModelTest, ALessonWritesThroughTheWriterAndStopsWhenItsNewGameIsRefused)
{
    std::vector<bool> written;
    bool mayReplace = false;
    m_model.m_writeGame = [&](bool replaces, const std::function<void()>& write) {
        if (replaces && !mayReplace) return false;
        written.push_back(replaces);
        write();
        return true;
    };
    // Gives the user a game of one move, which the lesson must not replace without leave.
    m_game.EnterMove(Legal(m_game, "g1f3"));
    const CGame fresh;
    PlayLesson(L"one.lesson");
    Player().FireScript({NewGame(), PlayMove(fresh, "d2d4")});
    Pump();
    EXPECT_EQ(LineText(m_game.GetMainLine()), "g1f3") << "the user's game kept";
    EXPECT_EQ(Player().m_state, PlayState::Stopped);
    // The writer notes accepted writes only, and it would accept a move. An empty list shows that
    // the move after the refused new game was not even offered.
    EXPECT_TRUE(written.empty());

    mayReplace = true;
    PlayLesson(L"one.lesson");
    Player().FireScript({NewGame(), PlayMove(fresh, "d2d4")});
    Pump();
    EXPECT_EQ(LineText(m_game.GetMainLine()), "d2d4");
    // The new game asks as a replacement, the move after it as a plain write.
    EXPECT_EQ(written, (std::vector<bool>{true, false}));
    EXPECT_EQ(Player().m_state, PlayState::Playing);
}

// The question whether a lesson may replace the game runs a loop of its own,
// which delivers the lesson's next commands: they wait for the answer. A no
// leaves the user's game as it was, asked once; a yes applies them in order.
TEST_F(MediaModelTest, CommandsArrivingWhileTheFrameAsksWaitForTheAnswer)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        m_game = CGame();
        m_game.EnterMove(Legal(m_game, "g1f3"));
        const CGame fresh;
        int questions = 0;
        m_model.m_writeGame = [&](bool replaces, const std::function<void()>& write) {
            // Asks only while the user's move is on the board, so the lesson's second new game
            // passes without a question.
            if (replaces && m_game.GetMainLine().GetSize() == 1 && LineText(m_game.GetMainLine()) == "g1f3") {
                ++questions;
                // The question's loop: the lesson goes on sending meanwhile.
                Player().FireScript({PlayMove(fresh, "d2d4"), NewGame(), PlayMove(fresh, "e2e4")});
                // This pump runs inside the outer one. If the new game among these commands were
                // applied at once, it would find g1f3 still there and ask again, without end.
                Pump();
                if (!yes) return false;
            }
            write();
            return true;
        };
        PlayLesson(L"one.lesson");
        Player().FireScript({NewGame()});
        Pump();
        EXPECT_EQ(questions, 1);
        // After a yes the first new game clears the board, d2d4 is played, the second new game
        // clears it again and e2e4 remains.
        EXPECT_EQ(LineText(m_game.GetMainLine()), yes ? "e2e4" : "g1f3");
        EXPECT_EQ(Player().m_state, yes ? PlayState::Playing : PlayState::Stopped);
        Pump();
        EXPECT_EQ(questions, 1) << "nothing held back comes later";
    }
}

TEST_F(MediaModelTest, ADragMovesOnlyTheTextAndASeekWaitsForTheNextSnapshot)
{
    PlayLesson(L"one.lesson");
    Player().FireScript({NewGame()});
    Pump();
    Player().m_position = 12.9;
    m_model.OnTimer();
    // 12.9 is cut to 12, not rounded up.
    EXPECT_EQ(m_view.m_position, 12);
    EXPECT_EQ(m_view.m_text, L"00:12/01:40");

    m_model.OnPositionScroll(kScrollThumbTrack, 70);
    EXPECT_EQ(m_view.m_text, L"01:10/01:40");
    EXPECT_EQ(Player().m_seeks, 0);
    EXPECT_EQ(m_view.m_position, 12);
    // While dragging the timer leaves slider and text alone.
    m_model.OnTimer();
    EXPECT_EQ(m_view.m_text, L"01:10/01:40");

    m_model.OnPositionScroll(kScrollThumbPosition, 70);
    EXPECT_EQ(Player().m_seeks, 1);
    EXPECT_EQ(Player().m_position, 70);
    EXPECT_EQ(m_view.m_position, 70);
    // The player's report of the seek takes effect through the queue, so the wait text appears
    // only after this.
    Pump();
    EXPECT_EQ(m_view.m_text, L"Wait...");
    EXPECT_FALSE(m_model.HasSnapshot());
    m_model.OnTimer();
    EXPECT_EQ(m_view.m_text, L"Wait...");
    Player().FireScript({PlayMove(m_game, "e2e4")});
    Pump();
    EXPECT_EQ(m_game.GetCurrentPly(), 0);
    // The board set again, the time shows at once.
    Player().FireScript({NewGame()});
    Pump();
    EXPECT_EQ(m_view.m_text, L"01:10/01:40");

    // Steps are the duration's twentieth and fifth, clamped to the range.
    const std::pair<int, double> steps[] = {{kScrollLineRight, 75}, {kScrollPageRight, 95}, {kScrollPageRight, 100},
                                            {kScrollLineLeft, 95},  {kScrollLeft, 0},       {kScrollPageLeft, 0},
                                            {kScrollRight, 100},    {kScrollEnd, 100}};
    // Starting from 70, a line is 5 and a page 20: 75, 95, then 115 held at 100, and back to 95.
    // The end code leaves the position alone.
    for (const auto& [code, expected] : steps) {
        m_model.OnPositionScroll(code, 0);
        EXPECT_EQ(Player().m_position, expected) << code;
    }
}

TEST_F(MediaModelTest, TheWaitAfterASeekEndsWithTheLesson)
{
    PlayLesson(L"one.lesson");
    Player().FireScript({NewGame()});
    Pump();
    // The seek goes past the lesson's last board: no snapshot comes again.
    m_model.OnPositionScroll(kScrollThumbPosition, 90);
    Pump();
    EXPECT_EQ(m_view.m_text, L"Wait...");
    m_model.Stop();
    EXPECT_EQ(m_view.m_text, L"00:00/01:40");
    EXPECT_FALSE(m_model.HasSnapshot());

    // A seek's report that arrives after the end does not bring the wait back.
    PlayLesson(L"one.lesson");
    m_model.OnPositionScroll(kScrollThumbPosition, 99);
    // No pump comes between the seek and the stop, so the seek's report is still queued when the
    // lesson ends.
    m_model.Stop();
    Pump();
    EXPECT_EQ(m_view.m_text, L"00:00/01:40");
}

TEST_F(MediaModelTest, PauseDoesNothingWhenStoppedAndResumesWhenPaused)
{
    PlayLesson(L"one.lesson");
    m_model.Stop();
    EXPECT_EQ(m_model.GetMediaMode(), kMediaStopped);
    EXPECT_FALSE(m_view.m_timer);
    m_model.Pause();
    // Neither a pause nor a new play reached the player: the single play is the one that started
    // the lesson.
    EXPECT_EQ(Player().m_pauses, 0);
    EXPECT_EQ(Player().m_plays, 1);
    EXPECT_TRUE(m_model.CanPlay());

    m_model.Play();
    m_model.Pause();
    EXPECT_EQ(m_model.GetMediaMode(), kMediaPaused);
    EXPECT_TRUE(m_model.IsPausePressed());
    m_model.Pause();
    // The second pause resumes by calling play on the player, the third play after the lesson's
    // start and the explicit one.
    EXPECT_EQ(Player().m_plays, 3);
    EXPECT_EQ(m_model.GetMediaMode(), kMediaPlaying);
    EXPECT_TRUE(m_view.m_timer);
}

TEST_F(MediaModelTest, ModeListenersAreToldInOrderOnceEach)
{
    std::vector<std::string> log;
    CModeLog first(log, "a"), second(log, "b");
    m_model.AddStateListener(&first);
    m_model.AddStateListener(&second);
    m_model.AddStateListener(&first);
    PlayLesson(L"one.lesson");
    m_model.Pause();
    m_model.Stop();
    m_model.RemoveStateListener(&second);
    m_model.Play();
    // The listener added twice is told once per change, after the other one. Once the second is
    // removed, only the first hears of the last play.
    EXPECT_EQ(log, (std::vector<std::string>{"b0", "a0", "b1", "a1", "b2", "a2", "a0"}));
}

TEST_F(MediaModelTest, ThePlayersErrorIsShownAfterTheEventReturns)
{
    std::vector<std::string> log;
    CModeLog listener(log, "");
    m_model.AddStateListener(&listener);
    m_model.OnShown();
    // The player is made by showing the model first, so its flag can be watched before the bad
    // file fires its error inside the next call.
    m_view.m_inEvent = &Player().m_inEvent;
    m_model.PlayFile(L"lesson.bad");
    EXPECT_TRUE(m_view.m_errors.empty());
    Pump();
    EXPECT_EQ(m_view.m_errors, (std::vector<std::wstring>{L"lesson.bad\nUnknown format"}));
    EXPECT_FALSE(m_view.m_errorDuringEvent);
    EXPECT_EQ(m_model.GetMediaMode(), kMediaStopped);

    // A stream is not called a file.
    m_view.m_errors.clear();
    // The ending makes the fake player fail this one too, so only the wording differs.
    m_model.PlayFile(L"mms://lessons.example/lesson.bad");
    Pump();
    ASSERT_EQ(m_view.m_errors.size(), 1u);
    EXPECT_TRUE(
        m_view.m_errors[0].starts_with(L"mms://lessons.example/lesson.bad\nThe lesson stream cannot be played"));
}

TEST_F(MediaModelTest, VolumeStepsAndClamps)
{
    m_model.OnShown();
    // From the stored -3000 a line moves 1000 and a page 2000, held between -10000 and 0: a page
    // up from -500 would give 1500 and ends at 0.
    const std::pair<int, int> steps[] = {
        {kScrollLineLeft, -4000},   {kScrollPageLeft, -6000}, {kScrollLeft, -10000}, {kScrollLineLeft, -10000},
        {kScrollThumbTrack, -2500}, {kScrollPageRight, -500}, {kScrollPageRight, 0}, {kScrollThumbPosition, 7}};
    for (const auto& [code, expected] : steps) {
        // The 7 matters only for the last code, where it is above the range and becomes 0; the
        // step codes ignore it.
        m_model.OnVolumeScroll(code, code == kScrollThumbTrack ? -2500 : 7);
        EXPECT_EQ(Player().m_volume, std::min(expected, 0)) << code;
        EXPECT_EQ(m_view.m_volume, Player().m_volume);
    }
    m_model.Close();
    EXPECT_FALSE(m_model.HasPlayer());
}

} // namespace
} // namespace talvorn::media
