/*
 * Fixes the binary contract between the player library and its callers: identifiers, numeric
 * values and the order of virtual methods. A client finds the class by ProgID or class id, asks
 * for the interface by its id and connects a sink under the event interface's id. From then on it
 * calls through the table or by dispatch id, and the player calls back into the sink. Renumbering
 * a constant or moving a method breaks callers that were built against the old layout.
 */
#pragma once
// The media player's interfaces as the plug-in and the program share them:
// the four GUIDs, the enums, the dual interface IKVPlayer and the event
// interface _IKVPlayerEvents. The event sink's operations follow IDispatch's
// seven, so Error, PlayStateChange, ScriptCommand and PositionChange are its
// 8th to 11th slots; the player calls them directly, never through Invoke.

#include "platform/com/Interfaces.h"

namespace talvorn::media {

using com::BOOL;
using com::BSTR;
using com::HRESULT;

// Type library KVMediaPlayerLib 1.0, the KVPlayer class and its interfaces.
inline constexpr com::GUID LIBID_KVMediaPlayerLib{0x8db1bbb9,
                                                  0xdcdb,
                                                  0x4dea,
                                                  {0x81, 0xd8, 0x3d, 0x0e, 0x05, 0x80, 0x9a, 0x2f}};
inline constexpr com::CLSID CLSID_KVPlayer{0x353b6a0a,
                                           0x7181,
                                           0x4ad0,
                                           {0x87, 0x3b, 0x82, 0xcd, 0x5f, 0x9d, 0xb0, 0xd7}};
inline constexpr com::IID IID_IKVPlayer{0xaf0ebd12, 0xfaf9, 0x4f27, {0x9a, 0x47, 0x1f, 0xc8, 0xc4, 0x87, 0x4b, 0x39}};
inline constexpr com::IID DIID__IKVPlayerEvents{0xcd61ab4e,
                                                0x58e7,
                                                0x40d5,
                                                {0xb9, 0xc1, 0x72, 0x79, 0x85, 0x78, 0x95, 0x66}};

// The versioned name is the key IsMediaPlayerInstalled looks for; registration makes the
// version-independent one point to it through CurVer.
inline constexpr const wchar_t* kPlayerProgId = L"KVMediaPlayer.KVPlayer.1";
inline constexpr const wchar_t* kPlayerVersionIndependentProgId = L"KVMediaPlayer.KVPlayer";

// PlayStateChange passes these as plain integers for the old and the new state, so the values must
// stay as they are.
enum KVPlayState : int32_t {
    kvpsStopped = 0,
    kvpsPaused = 1,
    kvpsPlaying = 2,
    kvpsWaitingToBegin = 3,
    // The state without an opened file: Play without a file name stays here, and so does a Play
    // whose file cannot be opened.
    kvpsNotOpen = 8,
};

// Two parallel groups lie 7 apart: kvShowAuthor is 2 and kvClipAuthor is 9. The value 6 belongs to
// neither.
enum KVMediaInfoType : int32_t {
    kvShowFilename = 0,
    kvShowTitle = 1,
    kvShowAuthor = 2,
    kvShowCopyright = 3,
    kvShowRating = 4,
    kvShowDescription = 5,
    kvClipFilename = 7,
    kvClipTitle = 8,
    kvClipAuthor = 9,
    kvClipCopyright = 10,
    kvClipRating = 11,
    kvClipDescription = 12,
};

// No code is 0, and get_HasError tells separately whether there is an error.
enum KVErrorCode : int32_t {
    kvErrFileNotFound = 1,
    kvErrFormatUnknown = 2,
    kvErrNoAudio = 3,
    kvErrSeekFail = 4,
    kvErrNoMem = 5,
    kvErrUnknown = 42,
};

// Dispatch ids of IKVPlayer's members.
enum KVPlayerDispId : com::DISPID {
    // Callers may bind to these numbers without asking for names, so an id must not be reused or
    // renumbered; the gaps are harmless.
    kDispFileName = 1,
    kDispVolume = 2,
    kDispAutoStart = 4,
    kDispCurrentPosition = 32,
    kDispDuration = 34,
    kDispErrorCode = 36,
    kDispErrorDescription = 37,
    kDispHasError = 38,
    kDispSendPlayStateChangeEvents = 64,
    kDispGetMediaInfoString = 74,
    kDispOpen = 76,
    kDispPause = 77,
    kDispPlay = 78,
    kDispStop = 80,
    kDispAutoRewind = 90,
};

// Dispatch ids of the events.
enum KVPlayerEventDispId : com::DISPID {
    kDispEventError = 7,
    kDispEventPlayStateChange = 17,
    kDispEventPositionChange = 18,
    kDispEventScriptCommand = 20,
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// The declaration order is the table order. After IDispatch's seven slots get_FileName is the 8th
// and put_AutoRewind the 28th, so a method put in between would shift all that follow.
class IKVPlayer : public com::IDispatch {
public:
    // The caller frees a string it receives with SysFreeString, and also keeps and frees the one
    // it passes to put_FileName.
    virtual HRESULT get_FileName(BSTR* value) = 0;
    virtual HRESULT put_FileName(BSTR value) = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_AutoStart(BOOL* value) = 0;
    virtual HRESULT put_AutoStart(BOOL value) = 0;
    // The scale runs from -10000 to 0; values put outside it read back as the nearer end.
    virtual HRESULT get_Volume(int32_t* value) = 0;
    virtual HRESULT put_Volume(int32_t value) = 0;
    virtual HRESULT get_ErrorCode(int32_t* value) = 0;
    virtual HRESULT get_ErrorDescription(BSTR* value) = 0;
    virtual HRESULT get_HasError(BOOL* value) = 0;
    virtual HRESULT get_SendPlayStateChangeEvents(BOOL* value) = 0;
    virtual HRESULT put_SendPlayStateChangeEvents(BOOL value) = 0;
    virtual HRESULT get_Duration(double* value) = 0;
    virtual HRESULT get_CurrentPosition(double* value) = 0;
    virtual HRESULT put_CurrentPosition(double value) = 0;
    virtual HRESULT GetMediaInfoString(int32_t mediaInfoType, BSTR* value) = 0;
    virtual HRESULT Open(BSTR file) = 0;
    virtual HRESULT get_AutoRewind(BOOL* value) = 0;
    virtual HRESULT put_AutoRewind(BOOL value) = 0;

protected:
    // Not virtual, so that it takes no slot in the table, and protected, so that clients cannot
    // delete through the interface but have to call Release.
    ~IKVPlayer() = default;
};

// The slots do not follow the dispatch ids: ScriptCommand comes before PositionChange although its
// id is 20 and the other's is 18.
class _IKVPlayerEvents : public com::IDispatch {
public:
    virtual HRESULT Error() = 0;
    virtual HRESULT PlayStateChange(int32_t oldState, int32_t newState) = 0;
    virtual HRESULT ScriptCommand(BSTR type, BSTR command) = 0;
    virtual HRESULT PositionChange(double oldPosition, double newPosition) = 0;

protected:
    ~_IKVPlayerEvents() = default;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

} // namespace talvorn::media
