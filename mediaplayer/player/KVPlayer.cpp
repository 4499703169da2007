/*
 * Turns the calls of a COM client into pipeline steps and the pipeline's callbacks into sink
 * events, keeping the play state and the error state between them. Script commands go to the sinks
 * straight from the decode thread; the end of playback takes a detour through the host's poster to
 * Deliver, which calls Stop. While an error code is set, Play, Pause, Stop and the position calls
 * fail, until put_FileName receives a different name and clears it.
 */
#include "mediaplayer/player/KVPlayer.h"

#include "core/util/CodePage.h"
#include "mediaplayer/player/ModuleState.h"
#include "mediaplayer/player/PlayerStrings.h"

#include <algorithm>
#include <cwctype>
#include <new>

namespace talvorn::media {

using namespace com;

namespace {

// The bottom of the volume range, mapped to a gain of 0; the top is 0.
constexpr int32_t kSilent = -10000;

BOOL AsBool(bool value) { return value ? 1 : 0; }

// The getters' common form: a null out argument is E_POINTER.
template <class T>
HRESULT GetValue(T* out, T value)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// An empty string goes out as a null BSTR, which COM treats as empty, so null means lack of memory
// only when the text was not empty. The caller frees the result.
HRESULT CopyOut(const std::u16string& text, BSTR* value)
{
    if (!value) return E_POINTER;
    *value = text.empty() ? nullptr : SysAllocString(std::u16string_view(text));
    return text.empty() || *value ? S_OK : E_OUTOFMEMORY;
}

} // namespace

// Has no reference count of its own: it forwards to the player, which creates and deletes it, so a
// client holding only the connection point keeps the whole player alive.
class CKVPlayer::CConnectionPoint final : public IConnectionPoint {
public:
    explicit CConnectionPoint(CKVPlayer& owner) : m_owner(owner) { }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
            *object = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_owner.AddRef(); }
    ULONG Release() override { return m_owner.Release(); }

    HRESULT GetConnectionInterface(IID* iid) override
    {
        if (!iid) return E_POINTER;
        *iid = DIID__IKVPlayerEvents;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override
    {
        if (!container) return E_POINTER;
        *container = &m_owner;
        m_owner.AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override
    {
        if (!sink || !cookie) return E_POINTER;
        _IKVPlayerEvents* events = nullptr;
        // The reference gained here belongs to the sink array until Unadvise or the player's
        // destructor releases it.
        if (FAILED(sink->QueryInterface(DIID__IKVPlayerEvents, reinterpret_cast<void**>(&events))) || !events)
            return CONNECT_E_CANNOTCONNECT;
        std::lock_guard lock(m_owner.m_fireLock);
        auto& sinks = m_owner.m_sinks;
        // Takes the first free slot and uses index plus one as the cookie, so 0 is never valid.
        // With slots A, empty, C the new sink gets cookie 2.
        auto free = std::find(sinks.begin(), sinks.end(), nullptr);
        if (free == sinks.end()) free = sinks.insert(sinks.end(), nullptr);
        *free = events;
        *cookie = static_cast<DWORD>(free - sinks.begin()) + 1;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        _IKVPlayerEvents* events = nullptr;
        {
            std::lock_guard lock(m_owner.m_fireLock);
            auto& sinks = m_owner.m_sinks;
            if (cookie == 0 || cookie > sinks.size() || !sinks[cookie - 1]) return CONNECT_E_NOCONNECTION;
            // The slot is emptied, not erased, because erasing would shift the later sinks and
            // make their cookies wrong.
            std::swap(events, sinks[cookie - 1]);
        }
        // Released outside the lock, as a last Release may run the sink's own code.
        events->Release();
        return S_OK;
    }
    HRESULT EnumConnections(void** enumerator) override
    {
        if (enumerator) *enumerator = nullptr;
        return E_NOTIMPL;
    }

private:
    CKVPlayer& m_owner;
};

HRESULT CKVPlayer::Create(REFIID iid, void** object, const CWaveOut::Options& device)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* player = new (std::nothrow) CKVPlayer(device);
    if (!player) return E_OUTOFMEMORY;
    // The player starts with one reference and a successful query adds the caller's. The Release
    // below drops the first, which destroys the player if the query failed.
    const HRESULT result = player->QueryInterface(iid, object);
    player->Release();
    return result;
}

CKVPlayer::CKVPlayer(const CWaveOut::Options& device)
    : m_pipeline(*this, device), m_connectionPoint(new CConnectionPoint(*this))
{
    LockModule();
    if (const HostServices* services = GetHostServices())
        m_poster = services->m_createPoster(services->m_host, &CKVPlayer::Deliver, this);
}

CKVPlayer::~CKVPlayer()
{
    // Must come first: it joins the decode thread, which could otherwise still use the poster and
    // the sinks given up below, and its last state event needs the sinks alive.
    StopPlayback();
    if (m_poster) GetHostServices()->m_destroyPoster(m_poster);
    for (_IKVPlayerEvents* sink : m_sinks) {
        if (sink) sink->Release();
    }
    delete m_connectionPoint;
    UnlockModule();
}

HRESULT CKVPlayer::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    // Both bases derive from IUnknown, so one fixed path is chosen: COM identity requires the same
    // IUnknown pointer on every query.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IKVPlayer)
        *object = static_cast<IKVPlayer*>(this);
    else if (iid == IID_IConnectionPointContainer)
        *object = static_cast<IConnectionPointContainer*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CKVPlayer::AddRef() { return ++m_references; }

ULONG CKVPlayer::Release()
{
    const ULONG left = --m_references;
    if (left == 0) {
        // The final Stop fires events: a sink that takes and drops a
        // reference then must not start a second destruction.
        m_references = 1u << 30;
        delete this;
    }
    return left;
}

// ---- events ----

template <class Fire>
void CKVPlayer::FireEvent(Fire fire)
{
    // Held during the calls, so an Unadvise on another thread waits and cannot release a sink in
    // the middle of its event.
    std::lock_guard lock(m_fireLock);
    // By index: a sink may advise or unadvise while it is called.
    for (size_t i = 0; i < m_sinks.size(); ++i) {
        if (_IKVPlayerEvents* sink = m_sinks[i]) fire(*sink);
    }
}

void CKVPlayer::SetState(KVPlayState state)
{
    // The exchange yields the old state for the event and filters out repeats, such as Pause while
    // paused.
    const KVPlayState old = m_state.exchange(state);
    if (old != state && m_sendPlayStateEvents)
        FireEvent([&](_IKVPlayerEvents& sink) { sink.PlayStateChange(old, state); });
}

void CKVPlayer::SetError(const MediaError& error)
{
    // Code and text are stored before the event, so a sink can read them from its handler.
    m_errorCode = error.m_code;
    m_errorDescription = FormatPlayerMessage(error.m_messageId, m_fileName);
    FireEvent([](_IKVPlayerEvents& sink) { sink.Error(); });
}

void CKVPlayer::OnScriptCommand(const ScriptCommand& command)
{
    BSTR type = SysAllocString(std::u16string_view(command.m_type));
    BSTR text = SysAllocString(std::u16string_view(command.m_text));
    FireEvent([&](_IKVPlayerEvents& sink) { sink.ScriptCommand(type, text); });
    // The strings stay the player's: a sink that wants to keep one must copy it during the call.
    SysFreeString(type);
    SysFreeString(text);
}

// Runs on the decode thread, which cannot call Stop itself because Stop joins that thread.
void CKVPlayer::OnEndOfPlayback()
{
    m_endReached = true;
    if (m_poster) GetHostServices()->m_post(m_poster, kEndOfPlaybackMessage);
}

void CKVPlayer::Deliver(void* context, uint32_t message)
{
    auto* player = static_cast<CKVPlayer*>(context);
    // The exchange uses the flag up, so one end stops playback once at most.
    if (message == kEndOfPlaybackMessage && player->m_endReached.exchange(false)) player->Stop();
}

// ---- state ----

void CKVPlayer::StopPlayback()
{
    m_pipeline.StopThreads();
    m_pipeline.ResetDevice();
    m_pipeline.JoinThreads();
    m_pipeline.FlushQueues();
    // After the join, so no ScriptCommand of this playback follows the stop event; before
    // CloseInput, so a sink can still read the duration in its handler.
    if (m_state == kvpsPlaying || m_state == kvpsPaused) SetState(kvpsStopped);
    m_pipeline.CloseDevice();
    m_pipeline.CloseInput();
}

HRESULT CKVPlayer::Play()
{
    if (m_errorCode != 0) return E_FAIL;
    switch (m_state) {
    case kvpsPlaying: return S_OK;
    case kvpsPaused:
        // A seek while paused ends the threads and leaves them ended, so they are started here;
        // after a plain pause they still exist.
        if (!m_pipeline.ThreadsRunning()) m_pipeline.StartThreads();
        m_pipeline.RestartDevice();
        SetState(kvpsPlaying);
        return S_OK;
    default: break;
    }
    if (m_fileName.empty()) return S_OK;
    if (const MediaError error = m_pipeline.OpenMedia(Utf16UnitsToWide(m_fileName))) {
        SetError(error);
        return E_FAIL;
    }
    m_endReached = false;
    if (!m_pipeline.OpenDevice()) {
        // Undoes OpenMedia, so a failed Play leaves no input open.
        m_pipeline.CloseInput();
        SetError({kErrUnknown, kMessageUnknownError});
        return E_FAIL;
    }
    // Playing is announced before the decode thread can fire a command.
    SetState(kvpsPlaying);
    m_pipeline.StartThreads();
    return S_OK;
}

HRESULT CKVPlayer::Pause()
{
    if (m_errorCode != 0) return E_FAIL;
    if (m_state == kvpsPlaying || m_state == kvpsPaused) {
        m_pipeline.PauseDevice();
        SetState(kvpsPaused);
    }
    // Stopped or not open: nothing is open, so there is nothing to pause.
    return S_OK;
}

HRESULT CKVPlayer::Stop()
{
    if (m_errorCode != 0) return E_FAIL;
    if (m_state == kvpsPlaying || m_state == kvpsPaused) StopPlayback();
    return S_OK;
}

HRESULT CKVPlayer::get_FileName(BSTR* value) { return CopyOut(m_fileName, value); }

HRESULT CKVPlayer::put_FileName(BSTR value)
{
    const std::u16string name(BstrView(value));
    // The same name again changes nothing: it neither restarts playback nor clears an error.
    if (name == m_fileName) return S_OK;
    // Cleared before Stop and Play, which would both return E_FAIL with the old code still set.
    m_errorCode = 0;
    m_errorDescription.clear();
    Stop();
    m_fileName = name;
    return m_autoStart ? Play() : S_OK;
}

HRESULT CKVPlayer::Open(BSTR file) { return put_FileName(file); }

HRESULT CKVPlayer::get_AutoStart(BOOL* value) { return GetValue<BOOL>(value, AsBool(m_autoStart)); }

HRESULT CKVPlayer::put_AutoStart(BOOL value)
{
    m_autoStart = value != 0;
    return S_OK;
}

HRESULT CKVPlayer::get_AutoRewind(BOOL* value) { return GetValue<BOOL>(value, AsBool(m_autoRewind)); }

HRESULT CKVPlayer::put_AutoRewind(BOOL value)
{
    m_autoRewind = value != 0;
    return S_OK;
}

HRESULT CKVPlayer::get_Volume(int32_t* value)
{
    // The gain is ours alone, so the value put is the value read.
    return GetValue<int32_t>(value, m_volume);
}

HRESULT CKVPlayer::put_Volume(int32_t value)
{
    m_volume = std::clamp(value, kSilent, 0);
    // Scales -10000..0 linearly to 0..65535: -5000 gives 32767. The largest product, 655350000,
    // fits in 32 bits.
    const auto channel = static_cast<uint32_t>((m_volume - kSilent) * 65535 / -kSilent);
    // Multiplying by 65537 copies the 16-bit gain into both words: 0x7FFF becomes 0x7FFF7FFF,
    // equal left and right.
    m_pipeline.SetVolume(channel * 65537u);
    return S_OK;
}

HRESULT CKVPlayer::get_ErrorCode(int32_t* value) { return GetValue<int32_t>(value, m_errorCode); }

HRESULT CKVPlayer::get_ErrorDescription(BSTR* value) { return CopyOut(m_errorDescription, value); }

HRESULT CKVPlayer::get_HasError(BOOL* value) { return GetValue<BOOL>(value, AsBool(m_errorCode != 0)); }

HRESULT CKVPlayer::get_SendPlayStateChangeEvents(BOOL* value)
{
    return GetValue<BOOL>(value, AsBool(m_sendPlayStateEvents));
}

HRESULT CKVPlayer::put_SendPlayStateChangeEvents(BOOL value)
{
    m_sendPlayStateEvents = value != 0;
    return S_OK;
}

HRESULT CKVPlayer::get_Duration(double* value) { return GetValue<double>(value, m_pipeline.Duration()); }

HRESULT CKVPlayer::get_CurrentPosition(double* value)
{
    if (!value) return E_POINTER;
    if (m_errorCode != 0) return E_FAIL;
    *value = m_pipeline.CurrentPosition();
    return S_OK;
}

HRESULT CKVPlayer::put_CurrentPosition(double value)
{
    if (m_errorCode != 0) return E_FAIL;
    if (m_state != kvpsPlaying && m_state != kvpsPaused) return S_OK;
    // An end message may still be queued; with the flag cleared, Deliver ignores it and playback
    // goes on from the new position.
    m_endReached = false;
    const double old = m_pipeline.Seek(value, m_state == kvpsPlaying);
    // The event carries the clamped target: 90 asked of a 60-second lesson reports 60.
    const double now = m_pipeline.ClampPosition(value);
    FireEvent([&](_IKVPlayerEvents& sink) { sink.PositionChange(old, now); });
    return S_OK;
}

HRESULT CKVPlayer::GetMediaInfoString(int32_t, BSTR*) { return S_OK; }

HRESULT CKVPlayer::EnumConnectionPoints(void** enumerator)
{
    if (enumerator) *enumerator = nullptr;
    return E_NOTIMPL;
}

HRESULT CKVPlayer::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (!point) return E_POINTER;
    if (iid != DIID__IKVPlayerEvents) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *point = m_connectionPoint;
    // Counts on the player, whose count the connection point shares.
    AddRef();
    return S_OK;
}

} // namespace talvorn::media
