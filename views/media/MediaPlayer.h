#pragma once
// What the media window needs of an audio player, and the player's events.
// The program's player is the plug-in behind the COM-like layer
// (ComMediaPlayer.h); tests use a fake.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace talvorn::media {

// The player's states as it reports them.
enum class PlayState : int { Stopped = 0, Paused = 1, Playing = 2, WaitingToBegin = 3, NotOpen = 8 };

// The player's events. PlayStateChange, PositionChange and Error come on the
// thread whose call caused them, ScriptCommand on the player's decode thread
// while it holds its firing lock: a handler must not call the player.
class IMediaPlayerEvents {
public:
    virtual void OnPlayerError() = 0;
    virtual void OnPlayStateChange(int oldState, int newState) = 0;
    virtual void OnScriptCommand(std::u16string_view type, std::u16string_view text) = 0;
    virtual void OnPositionChange(double oldSeconds, double newSeconds) = 0;

protected:
    ~IMediaPlayerEvents() = default;
};

// The player's properties and methods. A call that fails returns false and
// leaves its reason in Failure().
class IMediaPlayer {
public:
    virtual ~IMediaPlayer() = default;
    virtual bool SetFileName(const std::wstring& path) = 0;
    virtual std::wstring GetFileName() = 0;
    virtual bool Play() = 0;
    virtual bool Pause() = 0;
    virtual bool Stop() = 0;
    virtual double GetDuration() = 0;
    virtual double GetCurrentPosition() = 0;
    virtual bool SetCurrentPosition(double seconds) = 0;
    virtual int GetVolume() = 0;
    virtual bool SetVolume(int volume) = 0;
    virtual bool SetSendPlayStateChangeEvents(bool on) = 0;
    virtual bool SetAutoStart(bool on) = 0;
    virtual std::wstring GetErrorDescription() = 0;
    virtual std::wstring Failure() const = 0;
    // Ends the events: after it the player calls no handler.
    virtual void Disconnect() = 0;
};

// Creates the player with its events going to the handler; null when it
// cannot be created.
using MediaPlayerFactory = std::function<std::unique_ptr<IMediaPlayer>(IMediaPlayerEvents& events)>;

} // namespace talvorn::media
