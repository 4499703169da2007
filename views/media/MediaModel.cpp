/*
 * Runs the player behind the media window and carries a lesson's script events into the attached
 * game. Transport calls go to the player, whose state events come back and set the mode, the
 * slider and the timer. Script events take a longer path: they are gathered as they arrive, posted
 * with the number of the file they belong to, and applied when the message is handled. A seek or a
 * new file clears the snapshot, and the time text then waits for the next board.
 */
#include "views/media/MediaModel.h"

#include "views/media/MediaTimeText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace talvorn::media {

namespace {

// Whole seconds, rounded down, inside the slider's range.
int WholeSeconds(double seconds)
{
    // Written as a negated comparison so that NaN gives 0 too, like zero and negative times.
    if (!(seconds > 0)) return 0;
    // The limit is tested before the cast, because casting a double outside int's range is
    // undefined. 12.9 gives 12.
    return seconds >= INT_MAX ? INT_MAX : static_cast<int>(std::floor(seconds));
}

// Adds without leaving int's range; the caller clamps to the slider.
int Step(int value, long long delta)
{
    // The sum is made in long long, so INT_MAX plus 1000 is cut to INT_MAX and does not overflow.
    return static_cast<int>(std::clamp<long long>(value + delta, INT_MIN, INT_MAX));
}

} // namespace

// m_messages is the last member: its handler uses the others, which are built before it and
// destroyed after it.
CMediaModel::CMediaModel(IMediaView& view, MediaPlayerFactory factory, std::function<bool()> installed,
                         std::function<int()> storedVolume, CMessageQueue& queue)
    : m_view(view), m_factory(std::move(factory)), m_installed(std::move(installed)),
      m_storedVolume(std::move(storedVolume)), m_messages(queue, [this](CMessage& message) { OnMessage(message); })
{ }

CMediaModel::~CMediaModel() { Close(); }

bool CMediaModel::EnsurePlayer()
{
    if (m_player) return true;
    if (m_playerFailed || !m_factory) return false;
    m_player = m_factory(*this);
    if (!m_player) {
        // Remembered so that later commands do not try the factory again.
        m_playerFailed = true;
        return false;
    }
    m_player->SetSendPlayStateChangeEvents(true);
    m_player->SetAutoStart(false);
    m_player->SetVolume(m_storedVolume ? m_storedVolume() : 0);
    // Read back from the player, so the slider shows the volume it really has.
    m_view.SetVolumeValue(m_player->GetVolume());
    return true;
}

void CMediaModel::OnShown()
{
    if (IsInstalled()) EnsurePlayer();
}

void CMediaModel::Close()
{
    if (!m_player) return;
    // Disconnected first: the state change that Stop causes must not call back into a model that
    // is closing.
    m_player->Disconnect();
    m_player->Stop();
    m_player.reset();
}

// Passes the result through and reports a failure in the player's words. It uses m_player
// unchecked, so the caller must hold a player.
bool CMediaModel::Succeeded(bool ok)
{
    if (!ok) m_view.ReportFailure(m_player->Failure());
    return ok;
}

void CMediaModel::PlayFile(const std::wstring& path)
{
    if (!EnsurePlayer()) return;
    m_snapshot.Clear();
    // Raised before the player gets the new name: commands still queued from the old file no
    // longer match and are dropped in OnMessage.
    ++m_fileNumber;
    m_gatherer.Clear();
    m_file = path;
    Succeeded(m_player->SetFileName(path));
    Play();
}

void CMediaModel::Play()
{
    if (!EnsurePlayer()) return;
    // Set before the player starts, so listeners hear of the lesson before any state event raised
    // inside the Play call.
    SetMediaMode(kMediaPlaying);
    if (!m_player->Play()) {
        // A lesson that failed to open was told by the player's error event
        // (file name and reason): one box, not two.
        if (m_player->GetErrorDescription().empty()) m_view.ReportFailure(m_player->Failure());
        // Nothing plays: the game must not stay locked for a lesson.
        if (m_playState != PlayState::Playing) SetMediaMode(kMediaStopped);
        return;
    }
    // The slider's range has to be known before the timer runs, since ShowPosition clamps to its
    // maximum.
    UpdateDuration();
    m_view.StartTimer();
}

// Works as a toggle: it pauses while playing and resumes through Play() while paused. In other
// states it does nothing.
void CMediaModel::Pause()
{
    if (!EnsurePlayer()) return;
    if (m_playState == PlayState::Playing)
        Succeeded(m_player->Pause());
    else if (m_playState == PlayState::Paused)
        Play();
}

void CMediaModel::Stop()
{
    if (!EnsurePlayer()) return;
    // The mode is not changed here; that happens in OnPlayStateChange when the player reports
    // Stopped.
    Succeeded(m_player->Stop());
}

bool CMediaModel::CanPlay() const
{
    return m_player && (m_playState == PlayState::Stopped || m_playState == PlayState::Paused);
}

bool CMediaModel::CanPause() const
{
    return m_player && (m_playState == PlayState::Paused || m_playState == PlayState::Playing);
}

void CMediaModel::UpdateDuration()
{
    const int duration = WholeSeconds(m_player->GetDuration());
    // Line, page and tick steps are a twentieth, a fifth and a tenth of the length: 600 seconds
    // give 30, 120 and 60.
    m_slider = {duration, duration / 20, duration / 5, duration / 10};
    m_view.SetPositionSlider(m_slider);
}

void CMediaModel::SetMediaMode(int mode)
{
    if (mode == m_mode) return;
    // Stored before the listeners are told, so one that asks for the mode gets the new one.
    m_mode = mode;
    // A listener may register or leave while it is told.
    const std::vector<IMediaStateListener*> listeners = m_listeners;
    // Walks the copy but checks the live list: a listener that has left may be gone and is not
    // called, and one that has just joined hears only later changes.
    for (IMediaStateListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->OnMediaStateChanged(mode);
}

void CMediaModel::AddStateListener(IMediaStateListener* listener)
{
    RemoveStateListener(listener);
    m_listeners.push_back(listener);
}

void CMediaModel::RemoveStateListener(IMediaStateListener* listener) { std::erase(m_listeners, listener); }

void CMediaModel::ShowPosition(double seconds)
{
    // Until a duration is known the maximum is 0, so the position shown is 0 as well.
    const int position = std::clamp(WholeSeconds(seconds), 0, m_slider.m_maximum);
    m_view.SetPositionValue(position);
    ShowTimeText(position);
}

void CMediaModel::ShowTimeText(int seconds)
{
    // After a seek the time waits for the lesson's next board; a stopped
    // lesson has no board to wait for.
    if (m_snapshot.IsSet() || m_mode == kMediaStopped)
        m_view.SetTimeText(FormatMediaTimes(seconds, m_slider.m_maximum));
}

void CMediaModel::OnTimer()
{
    // While the thumb is dragged the timer must not pull the slider back to the playing position.
    if (m_player && !m_dragging) ShowPosition(m_player->GetCurrentPosition());
}

void CMediaModel::OnPositionScroll(int code, int thumb)
{
    if (!m_player) return;
    // Steps start from the player's position, not the slider's: at 100.7 seconds of a 600-second
    // lesson, page right seeks to 100 + 120 = 220.
    int value = WholeSeconds(m_player->GetCurrentPosition());
    switch (code) {
    case kScrollLineLeft: value = Step(value, -static_cast<long long>(m_slider.m_line)); break;
    case kScrollLineRight: value = Step(value, m_slider.m_line); break;
    case kScrollPageLeft: value = Step(value, -static_cast<long long>(m_slider.m_page)); break;
    case kScrollPageRight: value = Step(value, m_slider.m_page); break;
    case kScrollThumbPosition:
        value = thumb;
        m_dragging = false;
        break;
    case kScrollThumbTrack:
        // Only the text follows the thumb; the seek waits for its release.
        m_dragging = true;
        ShowTimeText(std::clamp(thumb, 0, m_slider.m_maximum));
        return;
    case kScrollLeft: value = 0; break;
    case kScrollRight: value = m_slider.m_maximum; break;
    // The end-of-scroll code lands here and causes no seek.
    default: return;
    }
    value = std::clamp(value, 0, m_slider.m_maximum);
    // The player's report of this seek is posted, so its message is handled after ShowPosition
    // below; the wait text then replaces the time.
    Succeeded(m_player->SetCurrentPosition(value));
    ShowPosition(value);
}

void CMediaModel::OnVolumeScroll(int code, int thumb)
{
    if (!m_player) return;
    int value = m_player->GetVolume();
    switch (code) {
    case kScrollLineLeft: value = Step(value, -kVolumeLine); break;
    case kScrollLineRight: value = Step(value, kVolumeLine); break;
    case kScrollPageLeft: value = Step(value, -kVolumePage); break;
    case kScrollPageRight: value = Step(value, kVolumePage); break;
    case kScrollThumbPosition:
    // Unlike the position, the volume follows the thumb while it is dragged.
    case kScrollThumbTrack: value = thumb; break;
    case kScrollLeft: value = kMinVolume; break;
    case kScrollRight: value = kMaxVolume; break;
    default: return;
    }
    SetVolume(value);
}

int CMediaModel::GetVolume() const { return m_player ? m_player->GetVolume() : 0; }

void CMediaModel::SetVolume(int volume)
{
    if (!m_player) return;
    // The steps above may overshoot: a line right from -500 gives 500, which is cut to 0.
    volume = std::clamp(volume, kMinVolume, kMaxVolume);
    Succeeded(m_player->SetVolume(volume));
    m_view.SetVolumeValue(volume);
}

void CMediaModel::OnPlayStateChange(int oldState, int newState)
{
    if (oldState == newState) return;
    // A state without a name in PlayState is stored too and falls to the default case.
    m_playState = static_cast<PlayState>(newState);
    switch (m_playState) {
    case PlayState::Playing: UpdateDuration(); break;
    case PlayState::Stopped:
        m_view.KillTimer();
        // The mode has to be stopped before ShowPosition(0), because ShowTimeText then writes the
        // time even without a snapshot.
        SetMediaMode(kMediaStopped);
        ShowPosition(0);
        break;
    case PlayState::Paused:
        m_view.KillTimer();
        SetMediaMode(kMediaPaused);
        break;
    default: break;
    }
    m_view.RefreshButtons();
}

void CMediaModel::OnPlayerError()
{
    // The player holds its firing lock: the message box and its nested loop
    // wait until the event has returned.
    m_messages.PostMessage(kPlayerErrorMessage);
}

void CMediaModel::OnScriptCommand(std::u16string_view type, std::u16string_view text)
{
    // Nothing comes back until the last piece of a split command has arrived.
    std::optional<std::vector<uint8_t>> bytes = m_gatherer.OnEvent(type, text);
    if (!bytes || bytes->empty()) return;
    m_messages.PostMessage(kScriptCommandMessage, bytes->size(), m_fileNumber.load(), MakePayload(std::move(*bytes)));
}

void CMediaModel::OnPositionChange(double, double) { m_messages.PostMessage(kPositionChangedMessage); }

// Wraps m_writeGame, when there is one, to mark the time a question may be open and to learn its
// answer. With none set, the writer stays empty.
bool CMediaModel::ApplyScriptCommand(const std::vector<uint8_t>& bytes)
{
    bool refused = false;
    CScriptSnapshot::GameWriter writer;
    if (m_writeGame)
        writer = [this, &refused](bool replaces, const std::function<void()>& write) {
            // While this is set, a nested OnMessage only queues its command.
            m_writingGame = true;
            const bool written = m_writeGame(replaces, write);
            m_writingGame = false;
            // Only a refused replacement ends the lesson; other writes that are turned down do not
            // count.
            refused = !written && replaces;
            return written;
        };
    // Taken before Apply, which may set the snapshot; comparing the two shows whether this command
    // ended the wait.
    const bool waiting = !m_snapshot.IsSet();
    m_snapshot.Apply(bytes, m_game, writer);
    if (refused) {
        if (m_player) Stop();
        return false;
    }
    // The board is set again: the time replaces "Wait..." at once, not at
    // the timer's next tick.
    if (waiting && m_snapshot.IsSet() && m_player && !m_dragging) ShowPosition(m_player->GetCurrentPosition());
    return true;
}

void CMediaModel::OnMessage(CMessage& message)
{
    switch (message.m_id) {
    case kScriptCommandMessage:
        if (const auto* bytes = message.PayloadValue<std::vector<uint8_t>>();
            bytes != nullptr && static_cast<uint32_t>(message.m_lParam) == m_fileNumber.load()) {
            // A question's loop delivers the commands that follow: they wait
            // for its answer, so the user's game gets none of them.
            m_heldCommands.emplace_back(static_cast<uint32_t>(message.m_lParam), *bytes);
            // The outer call is still inside ApplyScriptCommand; its loop below takes up the
            // queued command once the question is answered.
            if (m_writingGame) break;
            while (!m_heldCommands.empty()) {
                const auto [file, command] = std::move(m_heldCommands.front());
                // Removed before it is applied, since applying can re-enter OnMessage, which
                // appends to this queue.
                m_heldCommands.pop_front();
                // The file is compared again for each command, because another file may have been
                // started while earlier ones were applied.
                if (file == m_fileNumber.load() && !ApplyScriptCommand(command)) m_heldCommands.clear();
            }
        }
        break;
    case kPositionChangedMessage:
        m_snapshot.Clear();
        // Pieces gathered before the seek must not be joined with pieces from after it.
        m_gatherer.Clear();
        // A seek's report can arrive after the lesson has ended.
        if (m_mode == kMediaStopped)
            ShowPosition(0);
        else
            m_view.SetTimeText(m_waitText);
        break;
    case kPlayerErrorMessage:
        // The message is handled later than the error, and Close() may have released the player by
        // then.
        if (m_player) {
            if (const std::wstring file = m_player->GetFileName(); !file.empty()) {
                // The player words every failure as a file's; a stream's
                // address is said as such.
                const bool stream = file.find(L"://") != std::wstring::npos;
                m_view.ShowPlayerError(file + L"\n" +
                                       (stream ? std::wstring(L"The lesson stream cannot be played: its server does "
                                                              L"not answer or does not hold this lesson. Check the "
                                                              L"address and the network connection.")
                                               : m_player->GetErrorDescription()));
            }
        }
        // Reached even when no box was shown, so listeners do not stay in the playing mode after
        // an error.
        SetMediaMode(kMediaStopped);
        break;
    default: break;
    }
}

} // namespace talvorn::media
