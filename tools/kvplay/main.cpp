// kvplay LESSON: creates the media player by its ProgID through the program
// folder's registry, plays the lesson (ALSA, or the null device when there is
// no sound card or TALVORN_AUDIO=null) and prints every event with its time:
// the player's state changes and the board commands in words, moves in the
// program's notation and comments as their text.

#include "core/util/CodePage.h"
#include "mediaplayer/client/PlayerEventSink.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"
#include "platform/com/ComRuntime.h"
#include "views/media/LessonEventReader.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace talvorn;
using namespace talvorn::media;

// Listens to the player's events and prints one line for each event it reports. Besides printing,
// it carries the end of playback back to main: PlayStateChange raises m_stopped, which the wait
// loop there polls. Every handler answers S_OK, so a script command that has nothing to print
// still counts as handled.
class CPrintingSink final : public CPlayerEventSink {
public:
    HRESULT Error() override
    {
        Print("Error");
        m_failed = true;
        return com::S_OK;
    }
    HRESULT PlayStateChange(int32_t oldState, int32_t newState) override
    {
        Print("state " + StateName(oldState) + " -> " + StateName(newState));
        if (newState == kvpsStopped) m_stopped = true;
        return com::S_OK;
    }
    HRESULT ScriptCommand(BSTR type, BSTR command) override
    {
        // The reader gives no text for a command that yields nothing to show, and no line is
        // printed then.
        const std::optional<std::wstring> said = m_reader.Read(com::BstrView(type), com::BstrView(command));
        if (said) Print(WideToUtf8(*said));
        return com::S_OK;
    }
    HRESULT PositionChange(double oldPosition, double newPosition) override
    {
        Print("position " + std::to_string(oldPosition) + " s -> " + std::to_string(newPosition) + " s");
        return com::S_OK;
    }

    // Atomic because a handler may run on another thread than the loop in main that polls the
    // flag. Nothing sets it back to false, so a stop between two polls is not missed.
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_failed{false};

private:
    static std::string StateName(int32_t state)
    {
        switch (state) {
        case kvpsStopped: return "stopped";
        case kvpsPaused: return "paused";
        case kvpsPlaying: return "playing";
        case kvpsWaitingToBegin: return "waiting to begin";
        case kvpsNotOpen: return "not open";
        default: return std::to_string(state);
        }
    }
    void Print(const std::string& line)
    {
        // The steady clock keeps the times in order even if the system time is changed during
        // playback.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        std::printf("%8.3f  %s\n", seconds, line.c_str());
        // Flushed per line, so that events show up as they happen when the output goes to a pipe
        // or a file.
        std::fflush(stdout);
    }
    // Zero on the printed time scale is the creation of the sink, before Play is called, so
    // opening the lesson is included in the times.
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    // Script events come on the player's decode thread, one at a time.
    CLessonEventReader m_reader;
};

} // namespace

int main(int argc, char** argv)
{
    using namespace talvorn::com;
    CheckStandardOutputAtExit("kvplay");
    constexpr char kUsage[] = "usage: kvplay LESSON\n";
    ToolCommandLine line;
    // A value here means the run is already over, and it becomes the exit code.
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "kvplay", kUsage, {}, line)) return *end;
    if (line.operands.size() != 1) return PrintUsage(kUsage);
    CRegistry registry;
    registry.Load(GetProgramFolder() + L"/" + kRegistryFileName);
    CComRuntime runtime(registry);
    ComPtr<IKVPlayer> player;
    const HRESULT created =
        runtime.CreateInstanceByProgId(kPlayerVersionIndependentProgId, IID_IKVPlayer, player.OutVoid());
    if (FAILED(created)) {
        std::fprintf(stderr, "kvplay: cannot create the player (0x%08X); is it registered?\n",
                     static_cast<unsigned>(created));
        return 1;
    }
    // This pointer is main's own reference, given up by Release at the end. It keeps the flags
    // readable for as long as the wait loop needs them.
    auto* sink = new CPrintingSink;
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    player->QueryInterface(IID_IConnectionPointContainer, container.OutVoid());
    container->FindConnectionPoint(DIID__IKVPlayerEvents, point.Out());
    // The cookie names this subscription and is needed again for Unadvise.
    point->Advise(sink, &cookie);

    // The wait loop ends on the change to the stopped state, so these events are switched on
    // before Play.
    player->put_SendPlayStateChangeEvents(1);
    const std::u16string name = WideToUtf16Units(Utf8ToWide(std::filesystem::absolute(line.operands[0]).string()));
    // An input BSTR stays the caller's under COM rules, so it is freed here once the call returns.
    BSTR file = SysAllocString(std::u16string_view(name));
    player->put_FileName(file);
    SysFreeString(file);
    int status = 0;
    if (FAILED(player->Play())) {
        BSTR description = nullptr;
        player->get_ErrorDescription(&description);
        std::fprintf(stderr, "kvplay: %s\n", WideToUtf8(Utf16UnitsToWide(BstrView(description))).c_str());
        SysFreeString(description);
        status = 1;
    } else {
        double duration = 0;
        player->get_Duration(&duration);
        // A damaged lesson may claim any duration: the wait stays inside the clock's range.
        const double wait = std::clamp(duration, 0.0, 1e9) + 30;
        const auto deadline = std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wait));
        // Messages are pumped in short waits, so both the flag and the deadline are looked at
        // again between them.
        while (!sink->m_stopped && std::chrono::steady_clock::now() < deadline)
            CMessageQueue::Main().WaitAndPump(std::chrono::milliseconds(50));
        if (!sink->m_stopped) {
            std::fprintf(stderr, "kvplay: playback did not end in time\n");
            status = 1;
        }
    }
    // Teardown runs from the outside in: end the subscription, drop the sink and then the
    // interfaces. Only then can the runtime find the player's library unused and unload it.
    point->Unadvise(cookie);
    sink->Release();
    point.Reset();
    container.Reset();
    player.Reset();
    runtime.FreeUnusedLibraries();
    return status;
}
