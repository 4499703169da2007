#pragma once
// The media window without its controls: the player (created once, on
// first need), the transport commands, the play state and the media mode
// with its listeners, the position and volume sliders as numbers, the time
// text, and the board-script commands of the lesson that playing reaches.
// Script events arrive on the player's decode thread: they are only
// gathered, decoded and posted to the model's message target, which applies
// them to the attached game on the user-interface thread.

#include "views/media/BoardScriptCommand.h"
#include "views/media/BoardScriptText.h"
#include "views/media/MediaPlayer.h"
#include "views/media/MediaStateListener.h"
#include "platform/MessageTarget.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace talvorn {

class CGame;

namespace media {

inline constexpr int kMinVolume = -10000;
inline constexpr int kMaxVolume = 0;
inline constexpr int kVolumeLine = 1000;
inline constexpr int kVolumePage = 2000;
inline constexpr int kVolumeTicks = 2000;
// The model's posted messages.
inline constexpr unsigned kScriptCommandMessage = kAppMessageBase + 1;
inline constexpr unsigned kPositionChangedMessage = kAppMessageBase + 2;
inline constexpr unsigned kPlayerErrorMessage = kAppMessageBase + 3;

// Scroll codes of the sliders.
enum ScrollCode : int {
    kScrollLineLeft = 0,
    kScrollLineRight = 1,
    kScrollPageLeft = 2,
    kScrollPageRight = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollLeft = 6,
    kScrollRight = 7,
    kScrollEnd = 8,
};

// The media modes the listeners hear.
enum MediaMode : int { kMediaPlaying = 0, kMediaPaused = 1, kMediaStopped = 2 };

struct CPositionSlider {
    int m_maximum = 0;
    int m_line = 0;
    int m_page = 0;
    int m_ticks = 0;
};

// What the model shows through the window's controls.
class IMediaView {
public:
    virtual void SetTimeText(const std::wstring& text) = 0;
    virtual void SetPositionSlider(const CPositionSlider& slider) = 0;
    virtual void SetPositionValue(int seconds) = 0;
    virtual void SetVolumeValue(int volume) = 0;
    virtual void StartTimer() = 0;
    virtual void KillTimer() = 0;
    virtual void RefreshButtons() = 0;
    // The player's error about its file, after the event has returned.
    virtual void ShowPlayerError(const std::wstring& text) = 0;
    // A call of the player failed.
    virtual void ReportFailure(const std::wstring& text) = 0;

protected:
    ~IMediaView() = default;
};

class CMediaModel final : IMediaPlayerEvents {
public:
    // `installed` says whether the player can be created at all;
    // `storedVolume` gives the volume a new player starts with.
    CMediaModel(IMediaView& view, MediaPlayerFactory factory, std::function<bool()> installed,
                std::function<int()> storedVolume, CMessageQueue& queue = CMessageQueue::Main());
    ~CMediaModel();
    CMediaModel(const CMediaModel&) = delete;
    CMediaModel& operator=(const CMediaModel&) = delete;

    // Creates the player unless it exists or its creation failed once.
    bool EnsurePlayer();
    bool HasPlayer() const { return m_player != nullptr; }
    bool IsInstalled() const { return m_installed && m_installed(); }
    // The window was shown: the player is made when it is installed.
    void OnShown();
    // Disconnects the events, stops and releases the player.
    void Close();

    void PlayFile(const std::wstring& path);
    void Play();
    void Pause();
    void Stop();
    bool CanPlay() const;
    bool CanPause() const;
    bool IsPausePressed() const { return m_playState == PlayState::Paused; }
    bool CanStop() const { return CanPause(); }

    void OnTimer();
    void OnPositionScroll(int code, int thumb);
    void OnVolumeScroll(int code, int thumb);

    // The player's volume; only while the player exists.
    int GetVolume() const;
    void SetVolume(int volume);

    int GetMediaMode() const { return m_mode; }
    PlayState GetPlayState() const { return m_playState; }
    // A listener is registered once; its earlier registration is removed first.
    void AddStateListener(IMediaStateListener* listener);
    void RemoveStateListener(IMediaStateListener* listener);
    void SetGame(CGame* game) { m_game = game; }
    // Writes the lesson's commands into the game (the frame asks before a
    // lesson replaces a game with unsaved changes); a refused new or set game
    // stops the lesson. Unset: written directly.
    CScriptSnapshot::GameWriter m_writeGame;
    CGame* GetGame() const { return m_game; }
    bool HasSnapshot() const { return m_snapshot.IsSet(); }
    const std::wstring& GetFile() const { return m_file; }
    const CPositionSlider& GetPositionSlider() const { return m_slider; }
    bool IsDragging() const { return m_dragging; }
    // String 107, shown after a seek until the next snapshot.
    void SetWaitText(std::wstring text) { m_waitText = std::move(text); }

private:
    void OnPlayerError() override;
    void OnPlayStateChange(int oldState, int newState) override;
    void OnScriptCommand(std::u16string_view type, std::u16string_view text) override;
    void OnPositionChange(double oldSeconds, double newSeconds) override;

    void OnMessage(CMessage& message);
    // Applies one board-script command of the current file; false when it
    // replaced the game and the user kept the game (the lesson stops).
    bool ApplyScriptCommand(const std::vector<uint8_t>& bytes);
    void SetMediaMode(int mode);
    void UpdateDuration();
    void ShowPosition(double seconds);
    void ShowTimeText(int seconds);
    bool Succeeded(bool ok);

    IMediaView& m_view;
    MediaPlayerFactory m_factory;
    std::function<bool()> m_installed;
    std::function<int()> m_storedVolume;
    std::unique_ptr<IMediaPlayer> m_player;
    bool m_playerFailed = false;
    CGame* m_game = nullptr;
    CScriptSnapshot m_snapshot;
    // While the frame asks whether the lesson may replace the game, the
    // commands that arrive wait here (with their file's number) and are
    // applied in order once it has been answered yes; a no drops them.
    bool m_writingGame = false;
    std::deque<std::pair<uint32_t, std::vector<uint8_t>>> m_heldCommands;
    CScriptGatherer m_gatherer;
    // Which file the decode thread's commands belong to: a command posted for
    // the previous file is dropped on arrival.
    std::atomic<uint32_t> m_fileNumber{0};
    std::wstring m_file;
    PlayState m_playState = PlayState::NotOpen;
    CPositionSlider m_slider;
    bool m_dragging = false;
    int m_mode = kMediaStopped;
    std::vector<IMediaStateListener*> m_listeners;
    std::wstring m_waitText = L"Wait...";
    CMessageTarget m_messages;
};

} // namespace media
} // namespace talvorn
