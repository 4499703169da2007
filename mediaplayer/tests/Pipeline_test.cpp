/*
 * Plays generated and damaged lessons through the pipeline on a null audio device and checks what
 * its listener hears. A test writes a lesson, opens it, starts playback and then blocks on the
 * recorder, which the pipeline calls with script commands and with the end of playback. The
 * recorder stamps each command with the device's played time, so the checks compare lesson time
 * and not wall-clock time. Waits have a time limit, so that a lost callback shows up as a failed
 * check. The recorder must know its pipeline before playback starts.
 */
#include "mediaplayer/pipeline/PlaybackPipeline.h"
#include "mediaplayer/tests/LessonFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include <sys/stat.h>

using namespace talvorn;
using namespace talvorn::media;
using namespace talvorn::media::testing;

namespace {

// The limit for a wait that should succeed much sooner; it is reached only when something is
// stuck.
constexpr auto kTimeOut = std::chrono::seconds(20);
// One PCM packet of the generated lessons: 1024 frames at 22050 Hz.
constexpr double kPacketSeconds = 1024.0 / 22050.0;

// Three seconds of tone with commands at 0, 0.5, 1.0 and 2.5 seconds. Several tests rely on these
// times when they work out which commands a seek or a cut leaves over.
const char* const kToneLesson = "audio: tone 440 3\n"
                                "0 move e2e4\n"
                                "500 text Hello\n"
                                "1000 move e7e5\n"
                                "2500 text Last words\n";

struct Fired {
    std::u16string m_type;
    std::u16string m_text;
    double m_played; // seconds on the device clock when fired
};

// Collects the callbacks under one mutex and wakes waiting tests after each of them. The test
// thread reads through the locking accessors, or through a predicate given to WaitUntil.
class Recorder : public IPlaybackListener {
public:
    void OnScriptCommand(const ScriptCommand& command) override
    {
        // Frames divided by the sample rate give seconds of audio: 11025 frames at 22050 Hz are
        // 0.5. The clock is read before the lock is taken, so the stamp does not include time
        // spent waiting for a test that holds the mutex.
        const double played = static_cast<double>(m_pipeline->FramesPlayed()) / m_pipeline->Format().sampleRate;
        std::lock_guard lock(m_mutex);
        m_fired.push_back({command.m_type, command.m_text, played});
        m_changed.notify_all();
    }
    void OnEndOfPlayback() override
    {
        std::lock_guard lock(m_mutex);
        ++m_ends;
        m_changed.notify_all();
    }

    template <class Predicate>
    bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeOut = kTimeOut)
    {
        std::unique_lock lock(m_mutex);
        // The predicate runs with m_mutex held, so it must read the fields directly. Calling
        // FiredCommands() or Ends() from it would lock the same mutex a second time and deadlock.
        return m_changed.wait_for(lock, timeOut, [&] { return predicate(*this); });
    }
    std::vector<Fired> FiredCommands()
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy, so the caller can walk through it while further commands arrive.
        return m_fired;
    }
    int Ends()
    {
        std::lock_guard lock(m_mutex);
        return m_ends;
    }

    // Not owned. The pipeline takes the listener in its constructor, so this pointer can only be
    // filled in afterwards, and it must be set before StartPlayback because OnScriptCommand
    // dereferences it.
    CPlaybackPipeline* m_pipeline = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Fired> m_fired;
    int m_ends = 0;
};

// Options for a device that needs no sound hardware. Positions are still counted in lesson frames,
// so the time checks hold whatever the speed is.
CWaveOut::Options NullDevice(double speed = 4)
{
    CWaveOut::Options options;
    options.m_backend = CWaveOut::Backend::null;
    options.m_speed = speed;
    return options;
}

class PipelineTest : public ::testing::Test {
protected:
    // The constructor body runs after all members are built, so the address is that of a finished
    // pipeline.
    PipelineTest() { m_recorder.m_pipeline = &m_pipeline; }

    bool WaitForEnd()
    {
        // Reads m_ends directly because the mutex is already held here.
        return m_recorder.WaitUntil([](Recorder& r) { return r.m_ends > 0; });
    }
    bool WaitForCommands(size_t count)
    {
        return m_recorder.WaitUntil([count](Recorder& r) { return r.m_fired.size() >= count; });
    }
    // Runs `action` on another thread and fails the test when it hangs.
    template <class Action>
    void WithinTimeOut(Action action)
    {
        // The async policy forces a thread of its own. With the default policy the call could be
        // deferred, and wait_for would then report "deferred" and never "ready".
        auto done = std::async(std::launch::async, action);
        ASSERT_EQ(done.wait_for(kTimeOut), std::future_status::ready) << "hung";
    }

    // A damaged lesson is refused while opening (false), or played as far as
    // it goes; either within the time-out.
    bool PlaysAsFarAsItGoes(const std::filesystem::path& path)
    {
        // A recorder and a pipeline for this one file, so that m_ends starts at 0 and an end
        // reported for an earlier file cannot satisfy the wait.
        Recorder recorder;
        CPlaybackPipeline pipeline(recorder, NullDevice());
        recorder.m_pipeline = &pipeline;
        MediaError error;
        WithinTimeOut([&] { error = pipeline.OpenMedia(Wide(path)); });
        // A MediaError that converts to true means the lesson was refused, which counts as a valid
        // outcome here.
        if (error) return false;
        EXPECT_TRUE(pipeline.StartPlayback());
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns bool.
        EXPECT_TRUE(recorder.WaitUntil([](Recorder& r) { return r.m_ends > 0; }));
        WithinTimeOut([&] { pipeline.StopPlayback(); });
        return true;
    }

    // The order of these members matters. The pipeline is built with a reference to the recorder
    // and is destroyed before it, and the folder goes last, when nothing plays from it any more.
    TempFolder m_folder;
    Recorder m_recorder;
    CPlaybackPipeline m_pipeline{m_recorder, NullDevice()};
};

TEST_F(PipelineTest, ToneLessonFiresEveryCommandInOrderOnTheDeviceClockThenEndsOnce)
{
    const auto lesson = MakeLesson(m_folder, "tone.nut", kToneLesson);
    ASSERT_EQ(m_pipeline.OpenMedia(Wide(lesson)).m_code, 0);
    // A tolerance of one packet, about 0.046 seconds, because audio is stored in whole packets.
    EXPECT_NEAR(m_pipeline.Duration(), 3.0, kPacketSeconds);
    ASSERT_TRUE(m_pipeline.StartPlayback());
    ASSERT_TRUE(WaitForEnd());

    const std::vector<Fired> fired = m_recorder.FiredCommands();
    const double times[] = {0, 0.5, 1.0, 2.5};
    const char* const texts[] = {"e2e4", "Hello", "e7e5", "Last words"};
    ASSERT_EQ(fired.size(), 4u);
    for (size_t i = 0; i < fired.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fired[i].m_text, U16(texts[i]));
        // A command may fire ahead of the device clock by the audio already decoded, 0.5 seconds
        // plus one packet, but at most one packet late. For "Last words" at 2.5 this allows about
        // 1.954 to 2.546 seconds.
        EXPECT_GE(fired[i].m_played, times[i] - 0.5 - kPacketSeconds);
        EXPECT_LE(fired[i].m_played, times[i] + kPacketSeconds);
    }
    EXPECT_EQ(fired[0].m_type, u"move");
    EXPECT_EQ(fired[1].m_type, u"text");
    // The end comes after the device played the whole lesson.
    EXPECT_GE(static_cast<double>(m_pipeline.FramesPlayed()) / 22050, 3.0);
    // Leaves time for a second end callback to arrive, which the count below would then show.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_recorder.Ends(), 1);
    WithinTimeOut([&] { m_pipeline.StopPlayback(); });
    // StopPlayback also closes the lesson, so playing again needs a new OpenMedia.
    EXPECT_FALSE(m_pipeline.IsOpen());
}

TEST_F(PipelineTest, LessonsOfEveryKindPlayToTheirEnd)
{
    // The expected count is the number of command lines in the script.
    struct Case {
        const char* m_name;
        std::string m_script;
        size_t m_commands;
    };
    std::vector<Case> cases = {
        {"audio only", "audio: tone 300 1\n", 0},
        {"WMA version 2", "audio: tone 440 1.5\ncodec: wmav2\nrate: 44100\nchannels: 2\n0 a first\n1000 b second\n", 2},
        {"stereo PCM", "audio: tone 440 1\nchannels: 2\nrate: 44100\n200 a x\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        // Fresh for each case, so commands and ends from the previous lesson are not counted.
        Recorder recorder;
        CPlaybackPipeline pipeline(recorder, NullDevice());
        recorder.m_pipeline = &pipeline;
        const auto lesson = MakeLesson(m_folder, "kind.nut", c.m_script);
        ASSERT_EQ(pipeline.OpenMedia(Wide(lesson)).m_code, 0);
        ASSERT_TRUE(pipeline.StartPlayback());
        ASSERT_TRUE(recorder.WaitUntil([](Recorder& r) { return r.m_ends > 0; }));
        // Can be checked as soon as the end is reported, since every command must have fired
        // before it.
        EXPECT_EQ(recorder.FiredCommands().size(), c.m_commands);
        pipeline.StopPlayback();
    }
}

TEST_F(PipelineTest, SpokenLessonPlays)
{
    // The shell's "command -v" returns a non-zero status when the program is not found, and the
    // test is then skipped instead of failing.
    if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) GTEST_SKIP() << "espeak-ng is not installed";
    // Must be in the lesson's own folder, since the script names it without a path.
    const auto wav = m_folder / "spoken.wav";
    const std::string command = "espeak-ng -w '" + wav.string() + "' 'Knight to f three' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto lesson = MakeLesson(m_folder, "spoken.nut", "audio: file spoken.wav\n0 move g1f3\n400 text Kf3\n");
    ASSERT_EQ(m_pipeline.OpenMedia(Wide(lesson)).m_code, 0);
    // The second command is stamped 400 ms, so the speech has to be longer than that for the
    // command to fall within it.
    EXPECT_GT(m_pipeline.Duration(), 0.4);
    ASSERT_TRUE(m_pipeline.StartPlayback());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(m_recorder.FiredCommands().size(), 2u);
}

TEST_F(PipelineTest, CommandStampedBeforeTheFirstAudioPacketFiresWithTheFirstBuffer)
{
    // The audio starts at 500 ms and the command is stamped 0, so no audio packet carries a time
    // as early as the command's.
    const auto lesson = MakeLesson(m_folder, "early.nut", "audio: tone 440 1\nstart: 500\n0 move early\n");
    ASSERT_EQ(m_pipeline.OpenMedia(Wide(lesson)).m_code, 0);
    ASSERT_TRUE(m_pipeline.StartPlayback());
    ASSERT_TRUE(WaitForCommands(1));
    const std::vector<Fired> fired = m_recorder.FiredCommands();
    EXPECT_EQ(fired[0].m_text, u"early");
    // Exactly zero: the command goes out before the device has played a single frame.
    EXPECT_EQ(fired[0].m_played, 0.0);
}

TEST_F(PipelineTest, LessonTimesAtTheirBoundsPlayAndTimesBeyondAreRefused)
{
    // The largest time the writer accepts. It serves both as a start, positive and negative, and
    // as the stamp of the last command.
    const std::string latest = std::to_string(kMaxLessonMilliseconds);
    // Both codecs are tried because the extreme times have to survive either way of packing and
    // decoding the audio.
    for (const char* codec : {"pcm", "wmav2"}) {
        for (const std::string& start : {latest, "-" + latest}) {
            SCOPED_TRACE(std::string(codec) + " from " + start);
            const auto lesson = MakeLesson(m_folder, "late.nut",
                                           std::string("audio: tone 440 0.3\nrate: 44100\ncodec: ") + codec +
                                               "\nstart: " + start + "\n0 a first\n" + latest + " b last\n");
            Recorder recorder;
            CPlaybackPipeline pipeline(recorder, NullDevice());
            recorder.m_pipeline = &pipeline;
            ASSERT_EQ(pipeline.OpenMedia(Wide(lesson)).m_code, 0);
            ASSERT_TRUE(pipeline.StartPlayback());
            ASSERT_TRUE(recorder.WaitUntil([](Recorder& r) { return r.m_ends > 0; }));
            // The command at 0 is due with the first audio that starts late,
            // after the last audio that ends before it.
            const size_t fired = recorder.FiredCommands().size();
            // Starting at the latest time, the first audio is already at or past both stamps, so
            // both commands fire. Starting at its negative, the 0.3 seconds of audio are over long
            // before time 0, so neither does.
            EXPECT_EQ(fired, start == latest ? 2u : 0u);
            pipeline.StopPlayback();
        }
    }
    const AudioClip clip = MakeTone(440, 0.1, 22050, 1);
    // The start itself is out of range here, with no commands. The content holds a pointer to the
    // clip, so the clip must outlive it.
    LessonContent late{&clip, LessonCodec::pcm, INT64_MAX, {}};
    EXPECT_THROW(WriteLesson(Wide(m_folder / "beyond.nut"), late), std::runtime_error);
    // One millisecond past the bound, on a command this time, shows that the limit is exact and
    // applies to commands as well as to the start.
    LessonContent lateCommand{&clip, LessonCodec::pcm, 0, {{kMaxLessonMilliseconds + 1, u"a", u""}}};
    EXPECT_THROW(WriteLesson(Wide(m_folder / "beyond.nut"), lateCommand), std::runtime_error);
}

// One pipeline is used for all the cases, so each open also shows that the failed one before it
// did not get in the way.
TEST_F(PipelineTest, FilesThatCannotPlayGiveClearErrorsAndLeaveNothingOpen)
{
    const std::string lesson = ReadBytes(MakeLesson(m_folder, "good.nut", kToneLesson));
    // Expected error code and message number for each set of bytes. The data-only lesson is told
    // apart by its code alone, as the message is the same in every case.
    struct Case {
        const char* m_name;
        std::string m_bytes;
        int32_t m_code;
        unsigned m_message;
    };
    const Case cases[] = {
        {"data only", ReadBytes(MakeLesson(m_folder, "data.nut", "audio: none\n0 move e2e4\n")), kErrNoAudio, 101},
        {"empty", "", kErrFormatUnknown, 101},
        {"garbage", std::string(4096, '\x5A'), kErrFormatUnknown, 101},
        {"cut in the header", lesson.substr(0, 40), kErrFormatUnknown, 101},
        {"playlist", "#EXTM3U\n#EXTINF:1,\n" + (m_folder / "good.nut").string() + "\n", kErrFormatUnknown, 101},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all cases go through the same checks.
        SCOPED_TRACE(c.m_name);
        const auto path = m_folder / "bad.nut";
        WriteBytes(path, c.m_bytes);
        const MediaError error = m_pipeline.OpenMedia(Wide(path));
        EXPECT_EQ(error.m_code, c.m_code);
        EXPECT_EQ(error.m_messageId, c.m_message);
        EXPECT_FALSE(m_pipeline.IsOpen());
        // With nothing open the duration is exactly 0, not a value left from an earlier attempt.
        EXPECT_EQ(m_pipeline.Duration(), 0.0);
    }
    // A missing file gives the same code as bytes in an unknown format.
    EXPECT_EQ(m_pipeline.OpenMedia(Wide(m_folder / "missing.nut")).m_code, kErrFormatUnknown);
}

TEST_F(PipelineTest, OnlyRegularFilesOpen)
{
    // A device that never ends, a folder, and a pipe without a writer (which
    // must not wait for one).
    const auto fifo = m_folder / "pipe.nut";
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& path : {std::filesystem::path("/dev/zero"), m_folder.Path(), fifo}) {
        SCOPED_TRACE(path.string());
        // Run under the time limit because a wrong answer for these paths could be a call that
        // never returns.
        WithinTimeOut([&] { EXPECT_EQ(m_pipeline.OpenMedia(Wide(path)).m_code, kErrFormatUnknown); });
        EXPECT_FALSE(m_pipeline.IsOpen());
    }
}

// A WMA lesson cut to 3,850 bytes, its first audio packet after syncpoint
// `syncpoint` overwritten by a main header whose length field (2^64 - 18 in
// 7-bit groups: -18) points back at the header itself, so that the demuxer
// reads it again for ever. Syncpoint 0 is reached while opening (the WMA
// parameters are recovered from the first packets), 1 while playing.
std::string LoopingLesson(const std::string& lesson, int syncpoint)
{
    const std::string syncpointStart("NK\xe4\xad\xee\xca\x45\x69", 8);
    size_t at = lesson.find(syncpointStart);
    // Steps to the wanted occurrence, counted from 0. Searching from at + 1 keeps the current
    // match from being found again.
    for (int i = 0; i < syncpoint && at != std::string::npos; ++i)
        at = lesson.find(syncpointStart, at + 1);
    // The start code takes 8 bytes and the length field 1, so both must lie within the part that
    // is kept. An empty result fails the caller's size check, which keeps the test from passing on
    // an undamaged lesson.
    if (at == std::string::npos || at + 9 >= 3850) return {};
    // The syncpoint's one-byte length field counts the bytes after it.
    const size_t frame = at + 9 + static_cast<uint8_t>(lesson[at + 8]);
    // The packet starts after the syncpoint: with the syncpoint at 1000 and a length byte of 20,
    // that is 1000 + 9 + 20 = 1029. The cast to uint8_t keeps a length byte of 0x80 or more from
    // turning negative.
    std::string bytes = lesson.substr(0, 3850);
    const std::string mainStart("NM\x7a\x56\x1f\x5f\x04\xad", 8);
    // The 8-byte start code and a 10-byte length make up the 18 bytes replaced, so the size stays
    // 3850. The length bytes carry 1, then 56 one bits, then 110 in the last 7 bits: 2^64 - 128 +
    // 110 = 2^64 - 18.
    bytes.replace(frame, 18, mainStart + "\x81" + std::string(8, '\xff') + "\x6e");
    return bytes;
}

TEST_F(PipelineTest, DamagedLessonWhoseDemuxerStepsBackForEverEnds)
{
    const std::string lesson =
        ReadBytes(MakeLesson(m_folder, "wma.nut", "audio: tone 440 2\ncodec: wmav2\n100 a x\n500 b y\n"));
    // One damaged place is met during opening and the other during playback, so both have to cope
    // with a demuxer that makes no progress.
    for (const int syncpoint : {0, 1}) {
        SCOPED_TRACE(syncpoint);
        const std::string damaged = LoopingLesson(lesson, syncpoint);
        // Fails if no suitable syncpoint was found, or if the packet lay so near the end that the
        // replacement lengthened the string.
        ASSERT_EQ(damaged.size(), 3850u);
        const auto path = m_folder / "loop.nut";
        WriteBytes(path, damaged);
        // A refusal is an accepted outcome, and the reading check below is then left out for this
        // file.
        if (!PlaysAsFarAsItGoes(path)) continue;

        // The same bytes from memory: every read ends within the budget.
        CMediaInput input;
        ASSERT_FALSE(input.OpenMemory({reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size()}));
        // One packet is reused for all reads. Each successful read gives it a reference to data,
        // which must be dropped before the next read.
        PacketPtr packet(av_packet_alloc());
        int packets = 0;
        WithinTimeOut([&] {
            // Any negative result ends the loop, whether it means the end of the data or an error.
            while (input.ReadPacket(*packet) >= 0) {
                av_packet_unref(packet.get());
                ++packets;
            }
        });
        // A bound far above what 3850 bytes of this lesson hold, yet one that endless rereading of
        // the same bytes would pass.
        EXPECT_LT(packets, 100);
    }
}

// A file's length says nothing of what it holds: a short lesson with a long
// sparse tail of zeros, and zeros alone, end after a bounded amount of work
// (not after reading gigabytes byte by byte).
TEST_F(PipelineTest, LongTailsOfZerosEndWithoutBeingReadThrough)
{
    const std::string lesson =
        ReadBytes(MakeLesson(m_folder, "wma.nut", "audio: tone 440 0.2\ncodec: wmav2\nrate: 8000\n50 a x\n"));
    const auto tail = m_folder / "tail.nut";
    WriteBytes(tail, lesson);
    // Three GiB, mostly a hole that takes up no room where the file system supports sparse files.
    // The shift is done in uintmax_t because 3 << 30 does not fit a 32-bit int.
    std::filesystem::resize_file(tail, uintmax_t{3} << 30);
    const auto zeros = m_folder / "zeros.nut";
    WriteBytes(zeros, "");
    // 2 << 30 is 2147483648, one more than the largest 32-bit int.
    std::filesystem::resize_file(zeros, uintmax_t{2} << 30);
    for (const auto& path : {tail, zeros}) {
        SCOPED_TRACE(path.filename().string());
        // The result is ignored because refusing and playing are both allowed; the checks inside
        // the helper decide.
        PlaysAsFarAsItGoes(path);
    }
}

// Empty packets weigh in a queue's byte count too, so its byte limit bounds
// their number.
TEST(PacketQueueTest, EmptyPacketsCountInTheBytes)
{
    CPacketQueue queue;
    // The queue is set up before its first Push, here without a limit, so that only the counting
    // is tested.
    queue.Init(CPacketQueue::kUnbounded);
    // A freshly allocated packet has no data and a size of 0.
    queue.Push({PacketPtr(av_packet_alloc()), 0});
    // The packet structure itself has to be counted. If only the data were, any number of empty
    // packets would add up to 0 bytes and never reach a limit.
    EXPECT_GE(queue.Bytes(), sizeof(AVPacket));
}

TEST_F(PipelineTest, TruncatedLessonPlaysWhatItHoldsAndEnds)
{
    const std::string lesson = ReadBytes(MakeLesson(m_folder, "good.nut", kToneLesson));
    const auto path = m_folder / "half.nut";
    // PCM is spread evenly over the file, so half the bytes hold roughly the first 1.5 of the 3
    // seconds.
    WriteBytes(path, lesson.substr(0, lesson.size() / 2));
    ASSERT_EQ(m_pipeline.OpenMedia(Wide(path)).m_code, 0);
    ASSERT_TRUE(m_pipeline.StartPlayback());
    ASSERT_TRUE(WaitForEnd());
    const size_t fired = m_recorder.FiredCommands().size();
    // The commands at 0, 500 and 1000 ms lie well inside the kept half and must fire. The upper
    // bound leaves the one at 2500 open.
    EXPECT_GE(fired, 3u);
    EXPECT_LE(fired, 4u);
}

TEST_F(PipelineTest, SeekForwardAndBackReadsFromTheNewPlace)
{
    const auto lesson = MakeLesson(m_folder, "tone.nut", kToneLesson);
    ASSERT_EQ(m_pipeline.OpenMedia(Wide(lesson)).m_code, 0);
    ASSERT_TRUE(m_pipeline.StartPlayback());
    ASSERT_TRUE(WaitForCommands(1));

    // Seek returns the position it left. Only the first command has been waited for, so that is
    // still early in the lesson.
    const double old = m_pipeline.Seek(2.2, true);
    EXPECT_LT(old, 1.0);
    // The threads run again: decoding may already be up to two buffers on.
    EXPECT_GE(m_pipeline.CurrentPosition(), 2.2 - kPacketSeconds);
    EXPECT_LE(m_pipeline.CurrentPosition(), 2.2 + 0.5 + kPacketSeconds);
    // back() needs a non-empty list, which WaitForCommands(1) above has ensured.
    ASSERT_TRUE(m_recorder.WaitUntil([](Recorder& r) { return r.m_fired.back().m_text == u"Last words"; }));
    // Marks where the second pass begins, so that commands fired after the seek back can be told
    // from the earlier ones.
    const size_t beforeBack = m_recorder.FiredCommands().size();
    EXPECT_LE(beforeBack, 3u); // 500 and 1000 were skipped

    // Backwards: reading goes on from the target, so the commands after it
    // fire again.
    m_pipeline.Seek(0.4, true);
    // The recorder keeps its list across seeks, so after the end it holds both passes one after
    // the other.
    ASSERT_TRUE(WaitForEnd());
    std::vector<std::u16string> again;
    for (size_t i = beforeBack; i < m_recorder.FiredCommands().size(); ++i)
        again.push_back(m_recorder.FiredCommands()[i].m_text);
    // From 0.4 on the lesson holds the commands at 500, 1000 and 2500 ms. The one at 0 lies before
    // the target and must not come again.
    EXPECT_EQ(again, (std::vector<std::u16string>{u"Hello", u"e7e5", u"Last words"}));
}

TEST_F(PipelineTest, SeekOutsideTheLessonIsClamped)
{
    const auto lesson = MakeLesson(m_folder, "tone.nut", kToneLesson);
    ASSERT_EQ(m_pipeline.OpenMedia(Wide(lesson)).m_code, 0);
    ASSERT_TRUE(m_pipeline.StartPlayback());
    // Pausing first and passing false to Seek keeps the threads from running on, so the position
    // can be compared exactly.
    m_pipeline.PauseDevice();
    m_pipeline.Seek(-5, false);
    EXPECT_EQ(m_pipeline.CurrentPosition(), 0.0);
    m_pipeline.Seek(1e9, false);
    // A target far beyond the lesson lands on its duration.
    EXPECT_NEAR(m_pipeline.CurrentPosition(), m_pipeline.Duration(), 1e-9);
    // Playback resumes in two steps, threads first and then the device. Even from the very end of
    // the lesson this must still lead to a reported end.
    m_pipeline.StartThreads();
    m_pipeline.RestartDevice();
    ASSERT_TRUE(WaitForEnd());
}

TEST_F(PipelineTest, SeekWhilePausedLeavesTheThreadsEndedUntilTheyStartAgain)
{
    const auto lesson = MakeLesson(m_folder, "tone.nut", kToneLesson);
    ASSERT_EQ(m_pipeline.OpenMedia(Wide(lesson)).m_code, 0);
    ASSERT_TRUE(m_pipeline.StartPlayback());
    ASSERT_TRUE(WaitForCommands(1));
    m_pipeline.PauseDevice();
    // The target lies between the commands at 500 and 1000 ms, so what fires later shows where
    // reading went on.
    m_pipeline.Seek(0.9, false);
    EXPECT_FALSE(m_pipeline.ThreadsRunning());
    const size_t before = m_recorder.FiredCommands().size();
    // Gives a thread that is still running time to fire something, which the unchanged count rules
    // out.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_recorder.FiredCommands().size(), before);

    m_pipeline.StartThreads();
    m_pipeline.RestartDevice();
    ASSERT_TRUE(WaitForEnd());
    std::vector<std::u16string> after;
    for (size_t i = before; i < m_recorder.FiredCommands().size(); ++i)
        after.push_back(m_recorder.FiredCommands()[i].m_text);
    // The command at 500 ms lies before the target and is absent, whether or not it had fired
    // before the pause.
    EXPECT_EQ(after, (std::vector<std::u16string>{u"e7e5", u"Last words"}));
}

TEST_F(PipelineTest, StopEndsPausedPlaybackAndAReadThreadWaitingOnAFullQueue)
{
    const auto lesson = MakeLesson(m_folder, "tone.nut", kToneLesson);
    ASSERT_EQ(m_pipeline.OpenMedia(Wide(lesson)).m_code, 0);
    ASSERT_TRUE(m_pipeline.StartPlayback());
    m_pipeline.PauseDevice();
    // The decode thread waits for a buffer, the read thread for room.
    const auto deadline = std::chrono::steady_clock::now() + kTimeOut;
    // Polls, because no callback tells that a queue is full. The deadline ends the loop, and the
    // check after it reports the failure.
    while (m_pipeline.QueuedAudioPackets() < CPlaybackPipeline::kAudioQueueCapacity &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Equality also shows that the queue has not grown past its capacity.
    ASSERT_EQ(m_pipeline.QueuedAudioPackets(), CPlaybackPipeline::kAudioQueueCapacity);
    // Has to wake both waiting threads before it can join them; a missed wake-up would show as a
    // hang.
    WithinTimeOut([&] { m_pipeline.StopPlayback(); });
    EXPECT_FALSE(m_pipeline.ThreadsRunning());
    EXPECT_FALSE(m_pipeline.DeviceOpen());
    // Stopping is not the end of the lesson, so the listener must not be told of one.
    EXPECT_EQ(m_recorder.Ends(), 0);
}

TEST_F(PipelineTest, ScriptQueueStopsReadingBeyondItsByteLimit)
{
    // 20 commands of 1 MiB each, due from 600 ms on; the device is paused
    // before the decoded audio gets there.
    std::string script = "audio: tone 440 1\n";
    // 1 << 19 is 524288 characters, and at 2 bytes each in UTF-16 that is 1048576 bytes.
    const std::string big(1 << 19, 'x'); // UTF-16: 1 MiB a command
    // Stamps run from 600 to 619 ms, inside the one second of tone, so it is not their times that
    // keep commands from firing.
    for (int i = 0; i < 20; ++i)
        script += std::to_string(600 + i) + " big " + big + "\n";
    const auto lesson = MakeLesson(m_folder, "big.nut", script);
    // Speed 1 instead of 4 leaves more time to pause before the audio reaches 600 ms.
    CPlaybackPipeline pipeline(m_recorder, NullDevice(1));
    // The fixture's recorder now listens to this pipeline and must read its clock; the fixture's
    // own pipeline is never opened here.
    m_recorder.m_pipeline = &pipeline;
    ASSERT_EQ(pipeline.OpenMedia(Wide(lesson)).m_code, 0);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(pipeline.StartPlayback());
    pipeline.PauseDevice();
    const auto deadline = std::chrono::steady_clock::now() + kTimeOut;
    // Waits for 15 of the 20 MiB, which shows that reading did go on towards the limit before the
    // limit itself is checked.
    while (pipeline.QueuedScriptBytes() < (15u << 20) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Time in which reading past the limit, if it happened, would show in the byte count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(pipeline.QueuedScriptBytes(), CPlaybackPipeline::kScriptQueueByteLimit);
    pipeline.RestartDevice();
    ASSERT_TRUE(m_recorder.WaitUntil([](Recorder& r) { return r.m_ends > 0; }));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("queue full"), std::string::npos);
    // Playback reaches its end although the queue was full, at the price of some commands, which
    // never fire.
    EXPECT_LT(m_recorder.FiredCommands().size(), 20u);
    pipeline.StopPlayback();
}

} // namespace
