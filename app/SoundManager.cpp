/*
 * Keeps a list of sound files per event number and plays one when the game, the board or a caller
 * reports that event. The listener methods pick the event, PlayEvent picks the file, and the
 * player reads it and hands its samples to the output device. Until the lists are filled, by
 * LoadSounds or file by file, events are silent.
 */
#include "app/SoundManager.h"

#include "app/WaveFile.h"
#include "databases/books/BookRandom.h"
#include "platform/Utf8.h"
#include "platform/waveout/WaveOut.h"

#include <filesystem>

namespace talvorn {

namespace {

// The error-code form makes a path that can't be examined count as absent instead of throwing.
bool FileExists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(WideToUtf8(path)), error);
}

} // namespace

CWaveFilePlayer::CWaveFilePlayer() = default;

// Members are destroyed in reverse order, so without the explicit reset the buffer would go before
// the device that may still be using it.
CWaveFilePlayer::~CWaveFilePlayer()
{
    // The device completes the buffer before it closes.
    m_device.reset();
}

void CWaveFilePlayer::Play(const std::wstring& path)
{
    // Read before the device is touched, so an unreadable or empty file leaves the current sound
    // playing.
    std::optional<CPcmClip> clip = ReadWaveFile(path);
    if (!clip || clip->m_samples.empty()) return;
    if (m_device) m_device->Reset(); // the sound still playing ends; its buffer is free again
    const WaveFormat& format = clip->m_format;
    if (!m_device || m_device->Format().channels != format.channels ||
        m_device->Format().sampleRate != format.sampleRate) {
        // The old device closes before the new one opens. If opening fails none is left, and the
        // next sound tries again.
        m_device.reset();
        m_device = CWaveOut::Open(format, [](WaveBuffer&) {});
        if (!m_device) return;
    }
    // One buffer serves all sounds; refilling it is allowed only because the device was reset or
    // replaced above.
    if (!m_buffer) m_buffer = std::make_unique<WaveBuffer>();
    m_buffer->m_data = std::move(clip->m_samples);
    m_buffer->m_length = m_buffer->m_data.size();
    m_device->Write(*m_buffer);
}

CSoundManager::CSoundManager(std::unique_ptr<IWavePlayer> player) : m_player(std::move(player)) { }

void CSoundManager::LoadSounds(const std::wstring& folder)
{
    const std::pair<int, const wchar_t*> events[] = {{kSoundNewGame, L"newgame"}, {kSoundIllegal, L"illegal"},
                                                     {kSoundMove, L"move"},       {kSoundCapture, L"capture"},
                                                     {kSoundCastle, L"castle"},   {kSoundUserWin, L"userWin"}};
    for (const auto& [row, name] : events)
        AddEventSounds(row, folder, name);
}

void CSoundManager::AddEventSounds(int row, const std::wstring& folder, const std::wstring& name)
{
    const std::wstring base = folder + L"/" + name;
    if (FileExists(base + L".wav")) AddVariant(row, base + L".wav");
    // Runs even when the unnumbered file is absent. With move.wav, move2.wav and move4.wav, the
    // first two are taken and the gap at 3 ends the search.
    for (int number = 2;; ++number) {
        const std::wstring path = base + std::to_wstring(number) + L".wav";
        if (!FileExists(path)) break;
        AddVariant(row, path);
    }
}

void CSoundManager::AddVariant(int row, const std::wstring& path)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    m_rows[static_cast<size_t>(row)].push_back(path);
}

const std::vector<std::wstring>& CSoundManager::Variants(int row) const
{
    // Static, because the caller receives a reference that must outlast the call.
    static const std::vector<std::wstring> none;
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return none;
    return m_rows[static_cast<size_t>(row)];
}

void CSoundManager::PlayEvent(int row)
{
    const std::vector<std::wstring>& variants = Variants(row);
    if (!m_enabled || variants.empty() || !m_player) return;
    size_t index = 0;
    // Scales the draw to the count: with three variants, 20000 gives 20000 / 32768 * 3 = 1.83, so
    // index 1. The minimum below keeps the index inside the list.
    if (variants.size() > 1)
        index = static_cast<size_t>(BookRandom15() * (1.0 / 32768.0) * static_cast<double>(variants.size()));
    m_player->Play(variants[std::min(index, variants.size() - 1)]);
}

void CSoundManager::OnTreeChanged(CGame&, CMoveNode& currentMove, int, int, bool)
{
    // A null move is silent; otherwise a capture is tested first, then castling, and the plain
    // move sound is what remains.
    if (currentMove.IsNullMove()) return;
    if (currentMove.m_capture != 0)
        PlayEvent(kSoundCapture);
    else if (currentMove.m_kingSideCastling != 0 || currentMove.m_queenSideCastling != 0)
        PlayEvent(kSoundCastle);
    else
        PlayEvent(kSoundMove);
}

bool CSoundManager::OnBoardMove(const ChessMove&)
{
    PlayEvent(kSoundIllegal);
    return false;
}

void CSoundManager::OnResultChanged(CGame& game)
{
    const GameResult result = game.GetHeader().GetResult();
    if (result != GameResult::WhiteWins && result != GameResult::BlackWins) return;
    int side = 0;
    // Without a finder, or when it can't tell the side, nothing plays; the initial 0 is never
    // taken for White.
    if (!m_findUserSide || !m_findUserSide(game, side)) return;
    if ((result == GameResult::WhiteWins && side == 0) || (result == GameResult::BlackWins && side == 1))
        PlayEvent(kSoundUserWin);
}

} // namespace talvorn
