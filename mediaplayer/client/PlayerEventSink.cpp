/*
 * Carries an event from a late-bound caller to a typed virtual method. Invoke checks the number
 * and variant types of the arguments, puts them in declared order and returns whatever the chosen
 * method answers. Type information and name lookup are refused, so a caller has to know the
 * dispatch ids beforehand.
 */
#include "mediaplayer/client/PlayerEventSink.h"

namespace talvorn::media {

using namespace com;

HRESULT CPlayerEventSink::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__IKVPlayerEvents) {
        *object = static_cast<_IKVPlayerEvents*>(this);
        // The pointer handed out is a new reference, which the caller has to release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CPlayerEventSink::Release()
{
    // The count is copied to a local because the member is gone once the object deletes itself.
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT CPlayerEventSink::GetTypeInfoCount(uint32_t* count)
{
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CPlayerEventSink::GetTypeInfo(uint32_t, LCID, void** typeInfo)
{
    if (typeInfo) *typeInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT CPlayerEventSink::GetIDsOfNames(REFIID, char16_t**, uint32_t, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT CPlayerEventSink::Invoke(DISPID id, REFIID, LCID, uint16_t, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                 uint32_t*)
{
    const uint32_t count = parameters ? parameters->cArgs : 0;
    // Arguments come last first.
    const auto argument = [&](uint32_t index) -> const VARIANT& { return parameters->rgvarg[count - 1 - index]; };
    switch (id) {
    case kDispEventError: return Error();
    case kDispEventPlayStateChange:
        // The count is tested first, so argument() is not reached with null parameters or a
        // missing argument. With two arguments, argument(0) reads rgvarg[1].
        if (count != 2 || argument(0).vt != VT_I4 || argument(1).vt != VT_I4) return DISP_E_TYPEMISMATCH;
        return PlayStateChange(argument(0).lVal, argument(1).lVal);
    case kDispEventScriptCommand:
        if (count != 2 || argument(0).vt != VT_BSTR || argument(1).vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        return ScriptCommand(argument(0).bstrVal, argument(1).bstrVal);
    case kDispEventPositionChange:
        if (count != 2 || argument(0).vt != VT_R8 || argument(1).vt != VT_R8) return DISP_E_TYPEMISMATCH;
        return PositionChange(argument(0).dblVal, argument(1).dblVal);
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace talvorn::media
