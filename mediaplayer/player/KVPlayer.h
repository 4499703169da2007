#pragma once
// CKVPlayer, the media player's COM-like object: IKVPlayer (virtual calls and
// Invoke by dispatch id), a connection point for _IKVPlayerEvents, the play
// state machine and the error state, over the playback pipeline.
//
// Events: PlayStateChange and PositionChange on the calling thread, Error on
// the thread whose call opened the file, ScriptCommand on the decode thread;
// each under the firing lock, which is never held while playback threads are
// joined. The end of playback is posted to the creating thread, where it
// calls Stop.

#include "mediaplayer/pipeline/PlaybackPipeline.h"
#include "mediaplayer/player/KVPlayerInterface.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace talvorn::media {

// The message that carries the end of playback to the creating thread.
inline constexpr uint32_t kEndOfPlaybackMessage = 0x8001;

class CKVPlayer final : public IKVPlayer, public com::IConnectionPointContainer, private IPlaybackListener {
public:
    // A new player with one reference, asked for `iid`.
    static HRESULT Create(com::REFIID iid, void** object, const CWaveOut::Options& device = {});

    // IUnknown
    HRESULT QueryInterface(com::REFIID iid, void** object) override;
    com::ULONG AddRef() override;
    com::ULONG Release() override;

    // IDispatch
    HRESULT GetTypeInfoCount(uint32_t* count) override;
    HRESULT GetTypeInfo(uint32_t index, com::LCID locale, void** typeInfo) override;
    HRESULT GetIDsOfNames(com::REFIID iid, char16_t** names, uint32_t count, com::LCID locale,
                          com::DISPID* ids) override;
    HRESULT Invoke(com::DISPID id, com::REFIID iid, com::LCID locale, uint16_t flags, com::DISPPARAMS* parameters,
                   com::VARIANT* result, com::EXCEPINFO* exception, uint32_t* argumentError) override;

    // IKVPlayer
    HRESULT get_FileName(BSTR* value) override;
    HRESULT put_FileName(BSTR value) override;
    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT get_AutoStart(BOOL* value) override;
    HRESULT put_AutoStart(BOOL value) override;
    HRESULT get_Volume(int32_t* value) override;
    HRESULT put_Volume(int32_t value) override;
    HRESULT get_ErrorCode(int32_t* value) override;
    HRESULT get_ErrorDescription(BSTR* value) override;
    HRESULT get_HasError(BOOL* value) override;
    HRESULT get_SendPlayStateChangeEvents(BOOL* value) override;
    HRESULT put_SendPlayStateChangeEvents(BOOL value) override;
    HRESULT get_Duration(double* value) override;
    HRESULT get_CurrentPosition(double* value) override;
    HRESULT put_CurrentPosition(double value) override;
    HRESULT GetMediaInfoString(int32_t mediaInfoType, BSTR* value) override;
    HRESULT Open(BSTR file) override;
    HRESULT get_AutoRewind(BOOL* value) override;
    HRESULT put_AutoRewind(BOOL value) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(void** enumerator) override;
    HRESULT FindConnectionPoint(com::REFIID iid, com::IConnectionPoint** point) override;

    KVPlayState State() const { return m_state; }
    // The gain the wave device gets (left low word, right high word).
    uint32_t DeviceVolume() const { return m_pipeline.Volume(); }
    const CPlaybackPipeline& Pipeline() const { return m_pipeline; }

private:
    class CConnectionPoint;

    explicit CKVPlayer(const CWaveOut::Options& device);
    ~CKVPlayer();

    void OnScriptCommand(const ScriptCommand& command) override;
    void OnEndOfPlayback() override;
    static void Deliver(void* context, uint32_t message);

    void SetState(KVPlayState state);
    void SetError(const MediaError& error);
    void StopPlayback();
    template <class Fire>
    void FireEvent(Fire fire);
    HRESULT InvokeMember(com::DISPID id, uint16_t flags, com::DISPPARAMS& parameters, com::VARIANT* result);

    std::atomic<com::ULONG> m_references{1};
    CPlaybackPipeline m_pipeline;
    std::atomic<KVPlayState> m_state{kvpsNotOpen};
    // Set when the playback now running has played to its end: an end message
    // still queued from an earlier playback must not stop a new one.
    std::atomic<bool> m_endReached{false};
    std::u16string m_fileName;
    bool m_hasFileName = false;
    bool m_autoStart = false;
    bool m_autoRewind = true;
    int32_t m_volume = 0;
    bool m_sendPlayStateEvents = false;
    int32_t m_errorCode = 0;
    std::u16string m_errorDescription;

    // Guards the sink array and every firing; recursive, so a sink may call
    // back into the player on the firing thread.
    std::recursive_mutex m_fireLock;
    std::vector<_IKVPlayerEvents*> m_sinks;
    CConnectionPoint* m_connectionPoint;
    void* m_poster = nullptr;
};

} // namespace talvorn::media
