/*
 * Exercises the player through its COM surface: direct calls, dispatch by id, events at a
 * connected sink and the layout of the interface tables. The fixture creates a player on the null
 * backend and connects a recording sink; the tests then drive it with small generated lessons and
 * compare states, return codes and recorded event texts. The last test checks the message texts
 * and changes environment variables of the process to do so.
 */
#include "mediaplayer/player/KVPlayer.h"
#include "mediaplayer/player/PlayerStrings.h"
#include "mediaplayer/tests/LessonFiles.h"
#include "mediaplayer/tests/PlayerEvents.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace talvorn;
using namespace talvorn::com;
using namespace talvorn::media;
using namespace talvorn::media::testing;

namespace {

// A tone of two seconds with one command at the start and one at 1500 milliseconds, which leaves
// room to pause and seek between them.
const char* const kLesson = "audio: tone 440 2\n0 move e2e4\n1500 text Later\n";

class KVPlayerTest : public ::testing::Test {
protected:
    KVPlayerTest()
    {
        CWaveOut::Options device;
        device.m_backend = CWaveOut::Backend::null;
        device.m_speed = 4;
        IKVPlayer* player = nullptr;
        EXPECT_EQ(CKVPlayer::Create(IID_IKVPlayer, reinterpret_cast<void**>(&player), device), S_OK);
        // The tests also need State, Pipeline and DeviceVolume, which IKVPlayer does not declare,
        // hence the cast to the class.
        m_player = static_cast<CKVPlayer*>(player);
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(m_player->FindConnectionPoint(DIID__IKVPlayerEvents, point.Out()), S_OK);
        EXPECT_EQ(point->Advise(m_sink, &m_cookie), S_OK);
    }
    ~KVPlayerTest() override
    {
        // This must be the last reference, so one leaked by a test shows up here. The player goes
        // before the sink, because it is still connected to it.
        EXPECT_EQ(m_player->Release(), 0u);
        m_sink->Release();
    }

    HRESULT SetName(const std::filesystem::path& path)
    {
        BSTR name = SysAllocString(std::u16string_view(WideToUtf16Units(Wide(path))));
        // The player does not take the string over; it is freed right after the call.
        const HRESULT result = m_player->put_FileName(name);
        SysFreeString(name);
        return result;
    }

    TempFolder m_folder;
    CRecordingSink* m_sink = new CRecordingSink;
    CKVPlayer* m_player = nullptr;
    DWORD m_cookie = 0;
};

TEST_F(KVPlayerTest, WithoutTheFlagNoStateEventIsFiredButTheStateChanges)
{
    ASSERT_EQ(SetName(MakeLesson(m_folder, "a.nut", kLesson)), S_OK);
    ASSERT_EQ(m_player->Play(), S_OK);
    EXPECT_EQ(m_player->State(), kvpsPlaying);
    ASSERT_EQ(m_player->Pause(), S_OK);
    EXPECT_EQ(m_player->State(), kvpsPaused);
    ASSERT_EQ(m_player->Play(), S_OK);
    EXPECT_EQ(m_player->State(), kvpsPlaying);
    ASSERT_EQ(m_player->Stop(), S_OK);
    EXPECT_EQ(m_player->State(), kvpsStopped);
    // The sink is connected throughout, so the empty list shows that the events were held back and
    // not merely unheard.
    EXPECT_TRUE(m_sink->Texts("State").empty());
}

TEST_F(KVPlayerTest, SameNameAgainDoesNothingNotEvenAutoStart)
{
    const auto lesson = MakeLesson(m_folder, "a.nut", kLesson);
    m_player->put_AutoStart(1);
    ASSERT_EQ(SetName(lesson), S_OK);
    EXPECT_EQ(m_player->State(), kvpsPlaying);
    ASSERT_EQ(m_player->Stop(), S_OK);
    // AutoStart is still on, so opening the file again would start it; the stopped state below
    // proves that the name was recognised as unchanged.
    ASSERT_EQ(SetName(lesson), S_OK);
    EXPECT_EQ(m_player->State(), kvpsStopped);
}

TEST_F(KVPlayerTest, PlayWithoutANameLeavesThePlayerNotOpen)
{
    // A missing name is not an error: the calls succeed and simply change nothing.
    EXPECT_EQ(m_player->Play(), S_OK);
    EXPECT_EQ(m_player->State(), kvpsNotOpen);
    EXPECT_EQ(m_player->Pause(), S_OK);
    EXPECT_EQ(m_player->State(), kvpsNotOpen);
}

TEST_F(KVPlayerTest, FileThatCannotOpenSetsTheErrorUntilAnotherNameIsSet)
{
    std::filesystem::create_directories(m_folder / "sub");
    const auto bad = m_folder / "sub" / "broken.nut";
    // Two thousand equal bytes exist as a file but form no lesson, which leads to the unknown
    // format code and not to the one for a missing file.
    WriteBytes(bad, std::string(2000, '\x42'));
    // Setting the name succeeds even for a broken file; the failure appears only at Play.
    ASSERT_EQ(SetName(bad), S_OK);
    EXPECT_EQ(m_player->Play(), E_FAIL);
    EXPECT_EQ(m_player->State(), kvpsNotOpen);

    BOOL hasError = 0;
    int32_t code = 0;
    BSTR description = nullptr;
    m_player->get_HasError(&hasError);
    m_player->get_ErrorCode(&code);
    // The text depends on the user's language. The English one expected below needs a run under
    // English or a language without its own texts.
    m_player->get_ErrorDescription(&description);
    EXPECT_EQ(hasError, 1);
    EXPECT_EQ(code, kvErrFormatUnknown);
    EXPECT_EQ(BstrView(description),
              u"File broken.nut not found, contains unknown format or locked by another Media Player.");
    SysFreeString(description);
    // Compares the whole record, so a second error event or a stray state event would fail as
    // well.
    EXPECT_EQ(m_sink->Texts(), std::vector<std::string>{"Error"});

    double value = 0;
    // The error sticks: playing, pausing, stopping and seeking keep failing until a new name is
    // set, while the duration can still be asked.
    EXPECT_EQ(m_player->Play(), E_FAIL);
    EXPECT_EQ(m_player->Pause(), E_FAIL);
    EXPECT_EQ(m_player->Stop(), E_FAIL);
    EXPECT_EQ(m_player->put_CurrentPosition(1), E_FAIL);
    EXPECT_EQ(m_player->get_CurrentPosition(&value), E_FAIL);
    EXPECT_EQ(m_player->get_Duration(&value), S_OK);

    ASSERT_EQ(SetName(MakeLesson(m_folder, "good.nut", kLesson)), S_OK);
    m_player->get_HasError(&hasError);
    EXPECT_EQ(hasError, 0);
    EXPECT_EQ(m_player->Play(), S_OK);
}

TEST_F(KVPlayerTest, SimpleMembersKeepWhatIsPut)
{
    // An address that is never followed, only compared, to show that the call leaves the output
    // alone.
    BSTR untouched = reinterpret_cast<BSTR>(0x1234);
    EXPECT_EQ(m_player->GetMediaInfoString(kvClipAuthor, &untouched), S_OK);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1234));

    struct VolumeCase {
        int32_t m_put;
        int32_t m_get;
        uint32_t m_channel;
    };
    // Values outside -10000 to 0 are clamped, and the channel level is linear in between: -5000
    // gives 5000 * 65535 / 10000, which is 32767 without the fraction.
    const VolumeCase volumes[] = {
        {-10000, -10000, 0}, {0, 0, 65535}, {-5000, -5000, 32767}, {-20000, -10000, 0}, {300, 0, 65535},
    };
    for (const VolumeCase& c : volumes) {
        SCOPED_TRACE(c.m_put);
        int32_t value = 1;
        ASSERT_EQ(m_player->put_Volume(c.m_put), S_OK);
        ASSERT_EQ(m_player->get_Volume(&value), S_OK);
        EXPECT_EQ(value, c.m_get);
        // Multiplying by 65537 puts the same level into both words: 32767 becomes 0x7FFF7FFF. The
        // largest product, 65535 * 65537, just fits 32 unsigned bits.
        EXPECT_EQ(m_player->DeviceVolume(), c.m_channel * 65537u);
    }

    BOOL flag = 0;
    m_player->get_AutoRewind(&flag);
    EXPECT_EQ(flag, 1);
    // A nonzero value is stored as true and reads back as 1, not as 7.
    m_player->put_AutoStart(7);
    m_player->get_AutoStart(&flag);
    EXPECT_EQ(flag, 1);
}

TEST_F(KVPlayerTest, SeekFiresPositionChangeAndWhilePausedWaitsForPlay)
{
    ASSERT_EQ(SetName(MakeLesson(m_folder, "a.nut", kLesson)), S_OK);
    ASSERT_EQ(m_player->Play(), S_OK);
    // Waits until the first command has gone by, so that the pause falls between the two commands.
    ASSERT_TRUE(m_sink->WaitFor("Script move e2e4"));
    ASSERT_EQ(m_player->Pause(), S_OK);
    ASSERT_EQ(m_player->put_CurrentPosition(1.25), S_OK);
    // Seeking while paused must not set playback going; the new position is only remembered for
    // the next Play.
    EXPECT_FALSE(m_player->Pipeline().ThreadsRunning());
    double position = 0;
    m_player->get_CurrentPosition(&position);
    EXPECT_DOUBLE_EQ(position, 1.25);
    ASSERT_EQ(m_player->Play(), S_OK);
    // Playback resumes at 1.25 seconds, ahead of the command at 1.5 seconds, so that command must
    // still arrive.
    ASSERT_TRUE(m_sink->WaitFor("Script text Later"));
    const std::vector<std::string> positions = m_sink->Texts("Position");
    ASSERT_EQ(positions.size(), 1u);
    // The event text ends with the new position in three decimals, so its last five characters are
    // "1.250".
    EXPECT_EQ(positions[0].substr(positions[0].size() - 5), "1.250");
    // Beyond the end: clamped to the duration.
    ASSERT_EQ(m_player->put_CurrentPosition(99), S_OK);
    const std::string last = m_sink->Texts("Position").back();
    double duration = 0;
    m_player->get_Duration(&duration);
    // The number after the last space is the new position. The tolerance allows for its rounding
    // to three decimals.
    EXPECT_NEAR(std::stod(last.substr(last.rfind(' ') + 1)), duration, 0.001);
    m_player->get_CurrentPosition(&position);
    EXPECT_NEAR(position, duration, 0.05);
}

TEST_F(KVPlayerTest, DispatchReachesTheSameMembersByTheirIds)
{
    // Lower case on purpose, since member names are matched without regard to case.
    char16_t name[] = u"volume";
    char16_t* names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(m_player->GetIDsOfNames(IID_IKVPlayer, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, kDispVolume);

    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = -3000;
    // Automation clients name the value of a property put this way, so the test does the same,
    // although the player goes by the flag and the argument count.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&argument, &named, 1, 1};
    ASSERT_EQ(m_player->Invoke(kDispVolume, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(m_player->Invoke(kDispVolume, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, -3000);

    const auto lesson = MakeLesson(m_folder, "a.nut", kLesson);
    // The parameter block points at this variant, so changing it here also changes what the next
    // call passes.
    argument.vt = VT_BSTR;
    argument.bstrVal = SysAllocString(std::u16string_view(WideToUtf16Units(Wide(lesson))));
    ASSERT_EQ(m_player->Invoke(kDispOpen, GUID_NULL, 0, DISPATCH_METHOD, &put, nullptr, nullptr, nullptr), S_OK);
    // Frees the path string, which stayed the caller's during Open.
    VariantClear(&argument);
    ASSERT_EQ(m_player->Invoke(kDispPlay, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(m_player->State(), kvpsPlaying);
    ASSERT_EQ(m_player->Invoke(kDispDuration, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_NEAR(result.dblVal, 2.0, 0.05);
    ASSERT_EQ(m_player->Invoke(kDispFileName, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(Utf16UnitsToWide(BstrView(result.bstrVal)), Wide(lesson));
    // The result owns the file name's string, and reading another property into it would overwrite
    // the pointer without freeing it.
    VariantClear(&result);

    // A put without its value is refused for the count before any conversion is tried.
    EXPECT_EQ(m_player->Invoke(kDispVolume, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &none, nullptr, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(m_player->Invoke(999, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

// A virtual member's pointer holds 1 + its slot's byte offset in the table.
template <class Member>
size_t Slot(Member member)
{
    uintptr_t raw = 0;
    // A member pointer cannot be cast to an integer, so its first word is copied out. With 8-byte
    // pointers get_FileName holds 57, and (57 - 1) / 8 + 1 is 8.
    std::memcpy(&raw, &member, sizeof raw);
    return (raw - 1) / sizeof(void*) + 1;
}

TEST(KVPlayerInterfaces, EventsAreTheEighthToEleventhSlotsOfTheSink)
{
    EXPECT_EQ(Slot(&_IKVPlayerEvents::Error), 8u);
    EXPECT_EQ(Slot(&_IKVPlayerEvents::PlayStateChange), 9u);
    EXPECT_EQ(Slot(&_IKVPlayerEvents::ScriptCommand), 10u);
    EXPECT_EQ(Slot(&_IKVPlayerEvents::PositionChange), 11u);
    EXPECT_EQ(Slot(&IKVPlayer::get_FileName), 8u);
    // Seven slots of IDispatch and 21 own methods make 28; a virtual destructor or an added method
    // in between would shift this.
    EXPECT_EQ(Slot(&IKVPlayer::put_AutoRewind), 28u);
}

TEST(PlayerStrings, MessagesFollowTheUserLanguageWithEnglishAsFallback)
{
    struct Case {
        const char* m_lang;
        std::u16string m_start;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", u"Die ausgewählte Media-Datei lesson.nut kann"},
        {"ru_RU.UTF-8", u"Файл lesson.nut не найден"},
        {"es_ES.UTF-8", u"El archivo seleccionado no existe"},
        {"fr_FR.UTF-8", u"File lesson.nut not found"},
        {"C", u"File lesson.nut not found"},
    };
    // Both take precedence over LANG and would otherwise hide the language set for each case.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_lang);
        setenv("LANG", c.m_lang, 1);
        // rfind from position 0 can match only at the start, so this tests a prefix. The path
        // mixes both separators, and the last one of either kind has to count.
        EXPECT_EQ(FormatPlayerMessage(101, u"C:\\Lessons/lesson.nut").rfind(c.m_start, 0), 0u);
    }
    // Message 103 has no placeholder, so the file name must not matter.
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(FormatPlayerMessage(103, u"x").substr(0, 4), u"Bei ");
    // Keeps the German setting from reaching tests that run later in the same process and expect
    // English.
    unsetenv("LANG");
}

} // namespace
