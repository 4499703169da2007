#pragma once
// Short sounds on game events: a new game, an illegal move attempt on the
// board, a move, a capture, castling and a game the user won. An event may
// have several recorded variants ("move.wav", "move2.wav", ...), of which one
// is chosen at random each time. The manager hears the game through its tree
// and result listeners, is the board's illegal-move sink, and plays through
// a player (the wave output device in the program, a recorder in tests).

#include "core/chess/Game.h"
#include "core/chess/GameListeners.h"
#include "core/util/SettingKeys.h"
#include "core/util/SettingsStore.h"
#include "engineplay/BoardPlayState.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

class CWaveOut;
struct CPcmClip;

enum SoundEvent : int {
    kSoundNewGame = 2,
    kSoundMove = 3,
    kSoundCapture = 4,
    kSoundCastle = 5,
    kSoundIllegal = 6,
    kSoundUserWin = 7,
};

class IWavePlayer {
public:
    virtual ~IWavePlayer() = default;
    // Plays the file at once, replacing a sound still playing; a file that
    // cannot be played is silent.
    virtual void Play(const std::wstring& path) = 0;
};

// Plays RIFF WAVE PCM files on the wave output device, opened on the first
// sound and again when a file's format differs.
class CWaveFilePlayer : public IWavePlayer {
public:
    CWaveFilePlayer();
    ~CWaveFilePlayer() override;
    void Play(const std::wstring& path) override;

private:
    std::unique_ptr<CWaveOut> m_device;
    std::unique_ptr<struct WaveBuffer> m_buffer;
};

class CSoundManager : public CGameTreeListener, public CBoardMoveSink, public CGameResultListener {
public:
    explicit CSoundManager(std::unique_ptr<IWavePlayer> player);

    // The events' files of the folder: newgame, illegal, move, capture,
    // castle, userWin.
    void LoadSounds(const std::wstring& folder);
    // base = folder/name: base.wav first when it exists, then base2.wav,
    // base3.wav, ... up to the first missing number.
    void AddEventSounds(int row, const std::wstring& folder, const std::wstring& name);
    void AddVariant(int row, const std::wstring& path);
    const std::vector<std::wstring>& Variants(int row) const;
    void PlayEvent(int row);

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void LoadSettings(const CSettingsStore& settings) { m_enabled = settings.GetBool(kSoundEnabledKey, m_enabled); }
    void StoreSettings(CSettingsStore& settings) const { settings.SetInt(kSoundEnabledKey, m_enabled ? 1 : 0); }
    void SetPlayer(std::unique_ptr<IWavePlayer> player) { m_player = std::move(player); }

    // A move entered into the game.
    void OnTreeChanged(CGame& game, CMoveNode& currentMove, int kind, int variation, bool unchanged) override;
    // The board refused a move.
    bool OnBoardMove(const ChessMove& move) override;
    void OnResultChanged(CGame& game) override;

    // The side the user plays (0 White, 1 Black), when the header tells.
    std::function<bool(const CGame& game, int& side)> m_findUserSide;

private:
    std::unique_ptr<IWavePlayer> m_player;
    std::array<std::vector<std::wstring>, 8> m_rows;
    bool m_enabled = true;
};

} // namespace talvorn
