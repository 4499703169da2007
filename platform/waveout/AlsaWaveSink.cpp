#include "platform/waveout/WaveSink.h"

#include <alsa/asoundlib.h>

namespace talvorn {
namespace {

// Latency asked of ALSA: long enough to ride out scheduling hiccups, short
// enough that pause and reset answer at once.
constexpr unsigned kLatencyMicroseconds = 100000;

class CAlsaWaveSink final : public IWaveSink {
public:
    explicit CAlsaWaveSink(snd_pcm_t* pcm) : m_pcm(pcm) { }
    ~CAlsaWaveSink() override { snd_pcm_close(m_pcm); }

    void Play(const int16_t* samples, size_t frames) override
    {
        while (frames > 0) {
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, samples, frames);
            if (written < 0) {
                if (snd_pcm_recover(m_pcm, static_cast<int>(written), 1) < 0)
                    break; // a lost device: the frames count as played
                continue;
            }
            frames -= static_cast<size_t>(written);
            m_written += static_cast<uint64_t>(written);
            samples += static_cast<size_t>(written) * m_channels;
        }
        m_written += frames;
    }

    uint64_t FramesPlayed() override
    {
        snd_pcm_sframes_t delay = 0;
        const snd_pcm_state_t state = snd_pcm_state(m_pcm);
        if (state != SND_PCM_STATE_RUNNING && state != SND_PCM_STATE_PAUSED && state != SND_PCM_STATE_DRAINING)
            return m_written;
        if (snd_pcm_delay(m_pcm, &delay) < 0 || delay < 0) return m_written;
        return static_cast<uint64_t>(delay) > m_written ? 0 : m_written - static_cast<uint64_t>(delay);
    }

    void Pause(bool paused) override
    {
        const snd_pcm_state_t state = snd_pcm_state(m_pcm);
        if (paused && state == SND_PCM_STATE_RUNNING)
            snd_pcm_pause(m_pcm, 1);
        else if (!paused && state == SND_PCM_STATE_PAUSED)
            snd_pcm_pause(m_pcm, 0);
    }

    void Drop() override
    {
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
    }

    void SetChannels(unsigned channels) { m_channels = channels; }

private:
    snd_pcm_t* m_pcm;
    unsigned m_channels = 1;
    uint64_t m_written = 0;
};

// ALSA prints its own complaints (no sound card, say) to the error output;
// a failed open already falls back to the null device, so they stay quiet.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) { }

} // namespace

std::unique_ptr<IWaveSink> OpenAlsaSink(const WaveFormat& format, const char* device)
{
    static const int quiet = snd_lib_error_set_handler(IgnoreAlsaError);
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                           format.sampleRate, 1, kLatencyMicroseconds) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    auto sink = std::make_unique<CAlsaWaveSink>(pcm);
    sink->SetChannels(format.channels);
    return sink;
}

} // namespace talvorn
