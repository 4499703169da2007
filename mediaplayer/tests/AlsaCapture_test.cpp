/*
 * Plays a generated stereo lesson through the ALSA backend into a file and compares the captured
 * samples with the decoded source. The expected values are scaled by a different volume for each
 * channel, so swapped channels would show up. The end-of-playback callback wakes the waiting test,
 * which stops the pipeline before it reads the file.
 */
#include "mediaplayer/lesson/AudioClip.h"
#include "mediaplayer/pipeline/PlaybackPipeline.h"
#include "mediaplayer/tests/LessonFiles.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace talvorn;
using namespace talvorn::media;
using namespace talvorn::media::testing;

namespace {

class EndWaiter : public IPlaybackListener {
public:
    void OnScriptCommand(const ScriptCommand&) override { }
    void OnEndOfPlayback() override
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }
    bool Wait()
    {
        std::unique_lock lock(m_mutex);
        // The flag stays set, so an end that comes before the wait is not missed. The time limit
        // turns a missing end into a failure instead of a hang.
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_ended; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
};

// ALSA's "file" plugin, set up through ALSA_CONFIG_PATH in place of the
// system's configuration, writes what the player sends to "default".
TEST(AlsaCapture, FilePluginCapturesThePcmOfALessonScaledByTheGain)
{
    TempFolder folder;
    const auto capture = folder / "capture.raw";
    const auto config = folder / "asound.conf";
    WriteBytes(config,
               "pcm.default {\n"
               "  type file\n"
               "  slave.pcm { type null }\n"
               "  file \"" +
                   capture.string() +
                   "\"\n"
                   "  format \"raw\"\n"
                   "}\n");
    // Has to be set before the pipeline opens the device, or ALSA would already have read the
    // system's configuration.
    setenv("ALSA_CONFIG_PATH", config.string().c_str(), 1);

    const auto lesson = MakeLesson(folder, "pcm.nut", "audio: tone 523 0.6\nchannels: 2\nrate: 22050\n");
    const AudioClip clip = ReadAudioFile(Wide(lesson));
    // The split into even and odd samples below holds for two channels only.
    ASSERT_EQ(clip.m_format.channels, 2);

    EndWaiter waiter;
    CWaveOut::Options alsa;
    alsa.m_backend = CWaveOut::Backend::alsa;
    CPlaybackPipeline pipeline(waiter, alsa);
    ASSERT_EQ(pipeline.OpenMedia(Wide(lesson)).m_code, 0);
    const uint32_t left = 0x8000, right = 0x4000;
    // The left volume goes into the low word and the right one into the high word, here
    // 0x40008000.
    pipeline.SetVolume(left | right << 16);
    ASSERT_TRUE(pipeline.StartPlayback()) << "ALSA did not open the file plugin";
    ASSERT_TRUE(waiter.Wait());
    pipeline.StopPlayback();

    const std::string bytes = ReadBytes(capture);
    // At two bytes a sample the capture may be longer than the clip but not shorter, since whole
    // buffers are written.
    ASSERT_GE(bytes.size(), clip.m_samples.size() * 2);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    for (size_t i = 0; i < clip.m_samples.size(); ++i) {
        // Samples are interleaved, left at even indexes and right at odd ones.
        const int32_t gain = i % 2 == 0 ? left : right;
        // The division drops the fraction: a sample of 1000 gives 500 on the left and 250 on the
        // right. The product is at most 2 to the power of 30 in size and fits 32 bits.
        ASSERT_EQ(samples[i], clip.m_samples[i] * gain / 65535) << "sample " << i;
    }
    // The last buffer is padded with silence.
    for (size_t i = clip.m_samples.size(); i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << "sample " << i;
}

} // namespace
