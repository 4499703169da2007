// The player as the program meets it: a plug-in registered in a registry,
// created by ProgID, driven through IKVPlayer, heard through its events.

#include "mediaplayer/client/MediaPlayerInstalled.h"
#include "mediaplayer/tests/LessonFiles.h"
#include "mediaplayer/tests/PlayerEvents.h"
#include "platform/ProgramFolder.h"
#include "platform/com/ComRuntime.h"

#include <gtest/gtest.h>

using namespace talvorn;
using namespace talvorn::com;
using namespace talvorn::media;
using namespace talvorn::media::testing;

namespace {

// The full path of the built plug-in, which is also the text that registration is expected to
// write to the registry.
const std::wstring kPlugin = Utf8ToWide(TALVORN_BINARY_DIR "/bin/libKVMediaPlayer.so");
const std::wstring kClassKey = L"HKEY_CLASSES_ROOT\\CLSID\\" + FormatGuid(CLSID_KVPlayer);

// Each test gets its own registry, COM runtime and message queue, so a registration made in one
// test is not seen by the next. The test thread acts as the program's main thread and receives
// queued messages only when it pumps.
class PlayerPluginTest : public ::testing::Test {
protected:
    PlayerPluginTest()
    {
        // The player is created inside the plug-in, where a test cannot hand it device options, so
        // the null device is chosen through the environment. The last argument replaces a value
        // that is already set.
        setenv("TALVORN_AUDIO", "null", 1);
        setenv("TALVORN_AUDIO_SPEED", "4", 1);
        // Gives this thread a queue before any player exists, so that messages meant for it have
        // somewhere to go.
        SetThreadMessageQueue(&m_queue);
    }
    // Detaches the queue while it still exists; the members are destroyed only after this body.
    ~PlayerPluginTest() override { SetThreadMessageQueue(nullptr); }

    void Register() { ASSERT_EQ(m_runtime.RegisterServer(kPlugin), S_OK); }

    // Creates the player, advises the sink.
    void CreatePlayer(const std::wstring& progId = kPlayerVersionIndependentProgId)
    {
        // Creation fails unless Register() has run, since the ProgID is looked up in the registry.
        ASSERT_EQ(m_runtime.CreateInstanceByProgId(progId, IID_IKVPlayer, m_player.OutVoid()), S_OK);
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(m_player->QueryInterface(IID_IConnectionPointContainer, container.OutVoid()), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(DIID__IKVPlayerEvents, m_point.Out()), S_OK);
        // The cookie identifies this connection and is needed again to end it in TearDown.
        ASSERT_EQ(m_point->Advise(m_sink, &m_cookie), S_OK);
    }

    void SetName(const std::filesystem::path& path)
    {
        // The string belongs to the caller, by the COM rule for input arguments, and is therefore
        // freed after the call.
        BSTR name = SysAllocString(std::u16string_view(WideToUtf16Units(Wide(path))));
        EXPECT_EQ(m_player->put_FileName(name), S_OK);
        SysFreeString(name);
    }

    // Pumps this thread's queue until `text` was recorded.
    bool PumpUntil(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // A check without waiting. Blocking here would keep this thread from pumping, and the
            // awaited event may depend on that.
            if (m_sink->WaitFor(text, std::chrono::milliseconds(0))) return true;
            m_queue.WaitAndPump(std::chrono::milliseconds(20));
        }
        return false;
    }

    void TearDown() override
    {
        // The connection ends first, while player and sink are both alive. A test that never
        // called CreatePlayer has no connection point here.
        if (m_point) m_point->Unadvise(m_cookie);
        m_point.Reset();
        m_player.Reset();
        m_sink->Release();
        // Comes after the last release, because a library with live objects must stay loaded:
        // their code is in it.
        m_runtime.FreeUnusedLibraries();
    }

    TempFolder m_folder;
    CMessageQueue m_queue;
    CRegistry m_registry;
    // Works on the registry above, which must therefore be declared first and destroyed last.
    CComRuntime m_runtime{m_registry};
    // Reference counted, so it is held by plain pointer and ends with Release in TearDown, not
    // with delete.
    CRecordingSink* m_sink = new CRecordingSink;
    ComPtr<IKVPlayer> m_player;
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

TEST_F(PlayerPluginTest, RegistrationWritesTheClassKeysAndUnregistrationRemovesThem)
{
    EXPECT_FALSE(IsMediaPlayerInstalled(m_runtime));
    Register();
    EXPECT_TRUE(IsMediaPlayerInstalled(m_runtime));
    EXPECT_TRUE(m_runtime.IsProgIdRegistered(kPlayerVersionIndependentProgId));
    // The version-independent name leads to the current versioned one through this key.
    EXPECT_EQ(m_registry.GetString(L"HKEY_CLASSES_ROOT\\KVMediaPlayer.KVPlayer\\CurVer", L""), kPlayerProgId);
    EXPECT_EQ(m_registry.GetString(L"HKEY_CLASSES_ROOT\\KVMediaPlayer.KVPlayer.1", L""), L"KVPlayer Class");
    EXPECT_EQ(m_registry.GetString(kClassKey + L"\\InprocServer32", L""), kPlugin);
    EXPECT_EQ(m_registry.GetString(kClassKey + L"\\InprocServer32", L"ThreadingModel"), L"Free");
    EXPECT_EQ(m_registry.GetString(kClassKey + L"\\ProgID", L""), kPlayerProgId);
    EXPECT_EQ(m_registry.GetString(kClassKey + L"\\VersionIndependentProgID", L""), kPlayerVersionIndependentProgId);
    EXPECT_TRUE(m_registry.KeyExists(kClassKey + L"\\Programmable"));
    EXPECT_EQ(m_registry.GetString(kClassKey + L"\\TypeLib", L""), FormatGuid(LIBID_KVMediaPlayerLib));
    EXPECT_TRUE(m_registry.KeyExists(L"HKEY_CLASSES_ROOT\\AppID\\KVMediaPlayer.DLL"));

    // The second argument turns the call into unregistration.
    ASSERT_EQ(m_runtime.RegisterServer(kPlugin, true), S_OK);
    EXPECT_FALSE(IsMediaPlayerInstalled(m_runtime));
    EXPECT_FALSE(m_runtime.IsProgIdRegistered(kPlayerVersionIndependentProgId));
    // Checks the class key itself, not just its values, so that no empty key is left behind.
    EXPECT_FALSE(m_registry.KeyExists(kClassKey));
}

TEST_F(PlayerPluginTest, BothProgIdsCreateThePlayerAndTheLibraryUnloadsAfterTheLastRelease)
{
    Register();
    // The library is loaded and unloaded once for each name, so the second round also shows that
    // it can be loaded again.
    for (const wchar_t* progId : {kPlayerProgId, kPlayerVersionIndependentProgId}) {
        SCOPED_TRACE(WideToUtf8(progId));
        ComPtr<IKVPlayer> player;
        ASSERT_EQ(m_runtime.CreateInstanceByProgId(progId, IID_IKVPlayer, player.OutVoid()), S_OK);
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(player->QueryInterface(IID_IDispatch, dispatch.OutVoid()), S_OK);
        // The two smart pointers hold one reference each, so one more makes 3 and giving it back
        // leaves 2. This also shows that both interfaces share a single count.
        EXPECT_EQ(player->AddRef(), 3u);
        EXPECT_EQ(player->Release(), 2u);
        m_runtime.FreeUnusedLibraries();
        // An object is still alive, so the request to free unused libraries must leave this one
        // loaded.
        EXPECT_EQ(m_runtime.LoadedLibraryCount(), 1u);
        dispatch.Reset();
        // Detach hands over the pointer without releasing it, so the final Release can be called
        // by hand and its count checked.
        EXPECT_EQ(player.Detach()->Release(), 0u);
        m_runtime.FreeUnusedLibraries();
        EXPECT_EQ(m_runtime.LoadedLibraryCount(), 0u);
    }
}

TEST_F(PlayerPluginTest, PlugInNamedRelativeToTheProgramFolderIsCreated)
{
    Register();
    // Set before the player is created, because that is when the plug-in's path is resolved.
    SetProgramFolderOverride(Utf8ToWide(TALVORN_BINARY_DIR "/bin"));
    // Replaces the full path from registration with a bare file name, which has to be found in the
    // program folder.
    m_registry.SetString(kClassKey + L"\\InprocServer32", L"", L"libKVMediaPlayer.so");
    ComPtr<IKVPlayer> player;
    EXPECT_EQ(m_runtime.CreateInstanceByProgId(kPlayerProgId, IID_IKVPlayer, player.OutVoid()), S_OK);
    SetProgramFolderOverride(L"");
}

TEST_F(PlayerPluginTest, UnknownProgIdOrMissingLibraryFailsWithoutCrashing)
{
    // Starts as a non-null value, so that the check for nullptr proves that the failed call
    // cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_runtime.CreateInstanceByProgId(L"No.Such.Class", IID_IKVPlayer, &object), CO_E_CLASSSTRING);
    EXPECT_EQ(object, nullptr);
    // Nothing is registered yet, so creating by class id must fail too, not only by an unknown
    // name.
    EXPECT_TRUE(FAILED(m_runtime.CreateInstance(CLSID_KVPlayer, IID_IKVPlayer, &object)));

    Register();
    // The class stays registered and only its library path changes, so the failure comes from
    // loading and not from the lookup.
    m_registry.SetString(kClassKey + L"\\InprocServer32", L"", L"/nonexistent/libKVMediaPlayer.so");
    EXPECT_EQ(m_runtime.CreateInstanceByProgId(kPlayerProgId, IID_IKVPlayer, &object), CO_E_DLLNOTFOUND);
    // A library without the exports.
    m_registry.SetString(kClassKey + L"\\InprocServer32", L"", L"libasound.so.2");
    // A library that loads but lacks the entry points gets a different code from one that cannot
    // be found.
    EXPECT_EQ(m_runtime.CreateInstanceByProgId(kPlayerProgId, IID_IKVPlayer, &object), CO_E_ERRORINDLL);
    EXPECT_EQ(object, nullptr);
    // Puts the working path back, so that the next failure can only come from the interface asked
    // for.
    m_registry.SetString(kClassKey + L"\\InprocServer32", L"", kPlugin);
    const IID unknownInterface{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(m_runtime.CreateInstanceByProgId(kPlayerProgId, unknownInterface, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST_F(PlayerPluginTest, EventsArriveInOrderOnTheirThreads)
{
    Register();
    CreatePlayer();
    const auto lesson = MakeLesson(m_folder, "lesson.nut", "audio: tone 440 1.5\n0 move e2e4\n300 text Hello\n");
    const auto self = std::this_thread::get_id();
    // Asked for before Play, so that the very first change of state is recorded as well.
    ASSERT_EQ(m_player->put_SendPlayStateChangeEvents(1), S_OK);
    SetName(lesson);
    ASSERT_EQ(m_player->Play(), S_OK);
    // Works without pumping because script events are delivered on another thread.
    ASSERT_TRUE(m_sink->WaitFor("Script text Hello"));
    // Pausing after the last command and playing on must not repeat a command, which the list of
    // script events below confirms.
    ASSERT_EQ(m_player->Pause(), S_OK);
    ASSERT_EQ(m_player->Play(), S_OK);
    // The end of the file reaches this thread when it pumps its queue.
    ASSERT_TRUE(PumpUntil("State 2 0"));

    // The change to playing is reported before the first command, although that command is stamped
    // 0.
    EXPECT_EQ(m_sink->Events().front().m_text, "State 8 2");
    // Play gives 8 to 2, Pause 2 to 1, the second Play 1 to 2, and the end of the lesson 2 to 0.
    EXPECT_EQ(m_sink->Texts("State"), (std::vector<std::string>{"State 8 2", "State 2 1", "State 1 2", "State 2 0"}));
    EXPECT_EQ(m_sink->Texts("Script"), (std::vector<std::string>{"Script move e2e4", "Script text Hello"}));
    for (const RecordedEvent& event : m_sink->Events()) {
        SCOPED_TRACE(event.m_text);
        // Script events come straight from a playback thread, so a handler must be ready for calls
        // from outside. The other events arrive on the thread that drives the player.
        if (event.m_text.rfind("Script", 0) == 0)
            EXPECT_NE(event.m_thread, self);
        else
            EXPECT_EQ(event.m_thread, self);
    }

    // Stopped; playing again starts from the beginning, and Stop ends it.
    ASSERT_EQ(m_player->Play(), S_OK);
    ASSERT_EQ(m_player->Stop(), S_OK);
    // Checked without pumping, since Stop reports its change of state before it returns.
    EXPECT_EQ(m_sink->Texts("State").back(), "State 2 0");
}

TEST_F(PlayerPluginTest, AnEndMessageLeftFromEarlierPlaybackDoesNotStopTheNextOne)
{
    Register();
    CreatePlayer();
    ASSERT_EQ(m_player->put_SendPlayStateChangeEvents(1), S_OK);
    SetName(MakeLesson(m_folder, "short.nut", "audio: tone 440 0.3\n"));
    ASSERT_EQ(m_player->Play(), S_OK);
    // One limit for both waits in this test, the one for the first message and the one for the
    // second end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (m_queue.PendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The end of the first playback is now queued but not handled, because this thread has not
    // pumped yet.
    ASSERT_EQ(m_queue.PendingCount(), 1u);
    ASSERT_EQ(m_player->Stop(), S_OK);
    ASSERT_EQ(m_player->Play(), S_OK);
    // Delivers the old message while the second playback is running.
    m_queue.PumpPending();
    // The 2 to 0 comes from Stop. Had the old message been taken for the new playback, another 2
    // to 0 would follow the 0 to 2.
    EXPECT_EQ(m_sink->Texts("State"), (std::vector<std::string>{"State 8 2", "State 2 0", "State 0 2"}));
    // The second playback ends by its own message.
    while (m_sink->Texts("State").size() < 4 && std::chrono::steady_clock::now() < deadline)
        m_queue.WaitAndPump(std::chrono::milliseconds(20));
    EXPECT_EQ(m_sink->Texts("State").back(), "State 2 0");
}

TEST_F(PlayerPluginTest, ErrorComesOnTheThreadThatOpened)
{
    Register();
    CreatePlayer();
    // Setting the name of a missing file succeeds; the failure comes only when Play opens it.
    SetName(m_folder / "missing.nut");
    const auto self = std::this_thread::get_id();
    EXPECT_EQ(m_player->Play(), E_FAIL);
    const std::vector<RecordedEvent> events = m_sink->Events();
    // Exactly one event, recorded by the time Play has returned and without any pumping.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_text, "Error");
    EXPECT_EQ(events[0].m_thread, self);
}

} // namespace
