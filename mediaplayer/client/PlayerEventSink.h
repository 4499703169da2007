#pragma once
// A base for clients' event sinks of the player: reference counting,
// QueryInterface for _IKVPlayerEvents, and an Invoke that routes the events'
// dispatch ids to the four operations. Subclasses override the events they
// want; the others answer S_OK. Created with one reference; freed by Release.

#include "mediaplayer/player/KVPlayerInterface.h"

#include <atomic>

namespace talvorn::media {

class CPlayerEventSink : public _IKVPlayerEvents {
public:
    CPlayerEventSink() = default;
    CPlayerEventSink(const CPlayerEventSink&) = delete;
    CPlayerEventSink& operator=(const CPlayerEventSink&) = delete;

    HRESULT QueryInterface(com::REFIID iid, void** object) override;
    com::ULONG AddRef() override { return ++m_references; }
    com::ULONG Release() override;

    HRESULT GetTypeInfoCount(uint32_t* count) override;
    HRESULT GetTypeInfo(uint32_t index, com::LCID locale, void** typeInfo) override;
    HRESULT GetIDsOfNames(com::REFIID iid, char16_t** names, uint32_t count, com::LCID locale,
                          com::DISPID* ids) override;
    HRESULT Invoke(com::DISPID id, com::REFIID iid, com::LCID locale, uint16_t flags, com::DISPPARAMS* parameters,
                   com::VARIANT* result, com::EXCEPINFO* exception, uint32_t* argumentError) override;

    HRESULT Error() override { return com::S_OK; }
    HRESULT PlayStateChange(int32_t, int32_t) override { return com::S_OK; }
    HRESULT ScriptCommand(BSTR, BSTR) override { return com::S_OK; }
    HRESULT PositionChange(double, double) override { return com::S_OK; }

protected:
    virtual ~CPlayerEventSink() = default;

private:
    std::atomic<com::ULONG> m_references{1};
};

} // namespace talvorn::media
