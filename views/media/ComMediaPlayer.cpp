/*
 * Drives a player object through IDispatch::Invoke and presents it as an IMediaPlayer. Calls go
 * outward through small helpers that pack arguments into a CVariant, and those reading a value
 * check the type of the answer before using it. Events come inward through a CForwardingSink,
 * advised in the constructor, which hands them to the IMediaPlayerEvents until Disconnect cuts the
 * link. When a call fails, Invoke puts together a sentence for the user, and Failure returns it.
 */
#include "views/media/ComMediaPlayer.h"

#include "core/util/CodePage.h"
#include "mediaplayer/client/PlayerEventSink.h"
#include "mediaplayer/player/KVPlayerInterface.h"
#include "platform/com/ComRuntime.h"

#include <atomic>
#include <cstdio>

namespace talvorn::media {

namespace {

using namespace com;

// What a call of the player was for, in the user's words.
const wchar_t* ActionOf(DISPID id, uint16_t flags)
{
    // One id serves both reading and writing a property, so the flags decide which wording fits.
    const bool put = flags == DISPATCH_PROPERTYPUT;
    switch (id) {
    case kDispPlay: return L"play the lesson";
    case kDispPause: return L"pause the lesson";
    case kDispStop: return L"stop the lesson";
    case kDispFileName: return put ? L"open the lesson" : L"tell the lesson's name";
    case kDispCurrentPosition: return put ? L"move to that place of the lesson" : L"tell the lesson's position";
    case kDispVolume: return put ? L"change the volume" : L"tell the volume";
    case kDispDuration: return L"tell the lesson's length";
    // Also covers ids this class uses that have no wording above, such as kDispAutoStart.
    default: return L"carry out the request";
    }
}

// IDispatch::Invoke reserves its second argument and requires the null IID there.
constexpr IID kNoInterface{};

// Passes the player's events on until it is disconnected. The player may
// still hold a reference after the window let go, so the sink lives by its
// own count.
class CForwardingSink final : public CPlayerEventSink {
public:
    explicit CForwardingSink(IMediaPlayerEvents& events) : m_events(&events) { }
    void Disconnect() { m_events.store(nullptr); }

    HRESULT Error() override
    {
        // The pointer is loaded once into a local, as in the other handlers, so a Disconnect on
        // another thread can't make it null between the test and the call. After a disconnect the
        // player still gets S_OK.
        if (IMediaPlayerEvents* events = m_events.load()) events->OnPlayerError();
        return S_OK;
    }
    HRESULT PlayStateChange(int32_t oldState, int32_t newState) override
    {
        if (IMediaPlayerEvents* events = m_events.load()) events->OnPlayStateChange(oldState, newState);
        return S_OK;
    }
    HRESULT ScriptCommand(BSTR type, BSTR command) override
    {
        // As input parameters, both strings stay the caller's property under COM rules, so they
        // are not freed here.
        if (IMediaPlayerEvents* events = m_events.load()) events->OnScriptCommand(BstrView(type), BstrView(command));
        return S_OK;
    }
    HRESULT PositionChange(double oldPosition, double newPosition) override
    {
        if (IMediaPlayerEvents* events = m_events.load()) events->OnPositionChange(oldPosition, newPosition);
        return S_OK;
    }

private:
    std::atomic<IMediaPlayerEvents*> m_events;
};

// One VARIANT that frees what it holds.
struct CVariant : VARIANT {
    // Without this the destructor would clear a VARIANT with random content. Copying is ruled out
    // because two copies would free the same string.
    CVariant() { VariantInit(this); }
    ~CVariant() { VariantClear(this); }
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;
};

class CComMediaPlayer final : public IMediaPlayer {
public:
    // Takes over the caller's reference, leaving player empty. Events are optional: if the object
    // offers no connection point, the player works without them.
    CComMediaPlayer(ComPtr<IDispatch>& player, IMediaPlayerEvents& events) : m_sink(new CForwardingSink(events))
    {
        *m_player.Out() = player.Detach();
        ComPtr<IConnectionPointContainer> container;
        if (SUCCEEDED(m_player->QueryInterface(IID_IConnectionPointContainer, container.OutVoid())) &&
            SUCCEEDED(container->FindConnectionPoint(DIID__IKVPlayerEvents, m_point.Out()))) {
            // A point is kept only if Advise succeeded, so a set m_point means that m_cookie is
            // valid, which Disconnect relies on.
            if (FAILED(m_point->Advise(m_sink, &m_cookie))) m_point.Reset();
        }
    }
    // The event link is cut while the player still exists, then the player is let go. The sink is
    // a raw pointer, so the reference held since its creation has to be given up by hand.
    ~CComMediaPlayer() override
    {
        Disconnect();
        m_player.Reset();
        m_sink->Release();
    }

    bool SetFileName(const std::wstring& path) override
    {
        CVariant value;
        value.vt = VT_BSTR;
        // The string belongs to value, whose destructor frees it once the call is over.
        value.bstrVal = SysAllocString(std::u16string_view(WideToUtf16Units(path)));
        return Put(kDispFileName, value);
    }
    std::wstring GetFileName() override { return GetString(kDispFileName); }
    bool Play() override { return Call(kDispPlay); }
    bool Pause() override { return Call(kDispPause); }
    bool Stop() override { return Call(kDispStop); }
    double GetDuration() override { return GetDouble(kDispDuration); }
    double GetCurrentPosition() override { return GetDouble(kDispCurrentPosition); }
    bool SetCurrentPosition(double seconds) override
    {
        CVariant value;
        value.vt = VT_R8;
        value.dblVal = seconds;
        return Put(kDispCurrentPosition, value);
    }
    int GetVolume() override
    {
        CVariant value;
        return Invoke(kDispVolume, DISPATCH_PROPERTYGET, nullptr, &value) && value.vt == VT_I4 ? value.lVal : 0;
    }
    bool SetVolume(int volume) override { return PutLong(kDispVolume, volume); }
    // The switches are sent as the integers 1 and 0, not as a VARIANT_BOOL, whose true is -1.
    bool SetSendPlayStateChangeEvents(bool on) override { return PutLong(kDispSendPlayStateChangeEvents, on ? 1 : 0); }
    bool SetAutoStart(bool on) override { return PutLong(kDispAutoStart, on ? 1 : 0); }
    std::wstring GetErrorDescription() override { return GetString(kDispErrorDescription); }
    std::wstring Failure() const override { return m_failure; }
    void Disconnect() override
    {
        // The sink goes silent first, so an event the player sends during Unadvise no longer gets
        // through. A second call finds m_point empty and skips Unadvise; the destructor counts on
        // that.
        m_sink->Disconnect();
        if (m_point) m_point->Unadvise(m_cookie);
        m_point.Reset();
    }

private:
    bool Invoke(DISPID id, uint16_t flags, VARIANT* argument, VARIANT* result)
    {
        // A property put must pass its value as an argument named DISPID_PROPERTYPUT; gets and
        // methods have no named argument.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{argument, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, argument ? 1u : 0u,
                              flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        const HRESULT outcome = m_player->Invoke(id, kNoInterface, 0, flags, &parameters, result, nullptr, nullptr);
        if (SUCCEEDED(outcome)) return true;
        // The player's own description when it has one: what it could not
        // do, and why.
        std::wstring description;
        // GetString comes back into this method. Leaving out the description's own id ends that
        // after one level when reading the description fails too.
        if (id != kDispErrorDescription) description = GetString(kDispErrorDescription);
        // Set after the description was fetched, because a failure of that inner call writes its
        // own text here. A later success does not clear it, so it tells the latest failure.
        m_failure = L"The media player could not " + std::wstring(ActionOf(id, flags)) + L".";
        if (!description.empty()) m_failure += L"\n" + description;
        return false;
    }
    bool Call(DISPID id) { return Invoke(id, DISPATCH_METHOD, nullptr, nullptr); }
    bool Put(DISPID id, VARIANT& value) { return Invoke(id, DISPATCH_PROPERTYPUT, &value, nullptr); }
    bool PutLong(DISPID id, int32_t number)
    {
        CVariant value;
        value.vt = VT_I4;
        value.lVal = number;
        return Put(id, value);
    }
    double GetDouble(DISPID id)
    {
        CVariant value;
        // A failed call and an answer of another type both give 0, which the caller can't tell
        // from a real 0.
        return Invoke(id, DISPATCH_PROPERTYGET, nullptr, &value) && value.vt == VT_R8 ? value.dblVal : 0;
    }
    std::wstring GetString(DISPID id)
    {
        CVariant value;
        if (!Invoke(id, DISPATCH_PROPERTYGET, nullptr, &value) || value.vt != VT_BSTR) return {};
        // The text is converted to a string of its own before value goes out of scope and frees
        // the BSTR.
        return Utf16UnitsToWide(BstrView(value.bstrVal));
    }

    ComPtr<IDispatch> m_player;
    ComPtr<IConnectionPoint> m_point;
    CForwardingSink* m_sink;
    DWORD m_cookie = 0;
    std::wstring m_failure;
};

} // namespace

std::unique_ptr<IMediaPlayer> CreateComMediaPlayer(CComRuntime& runtime, IMediaPlayerEvents& events)
{
    ComPtr<IDispatch> player;
    if (FAILED(runtime.CreateInstanceByProgId(kPlayerVersionIndependentProgId, IID_IDispatch, player.OutVoid())))
        return nullptr;
    return std::make_unique<CComMediaPlayer>(player, events);
}

MediaPlayerFactory ComMediaPlayerFactory(CComRuntime& runtime)
{
    // Captures the runtime by reference, so it must outlive the factory and its copies.
    return [&runtime](IMediaPlayerEvents& events) { return CreateComMediaPlayer(runtime, events); };
}

} // namespace talvorn::media
