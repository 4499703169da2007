// IDispatch of CKVPlayer: names to dispatch ids, and Invoke by dispatch id
// onto the same members the virtual calls reach.

#include "mediaplayer/player/KVPlayer.h"

#include <cmath>
#include <cwctype>

namespace talvorn::media {

using namespace com;

namespace {

struct Member {
    const char16_t* m_name;
    DISPID m_id;
};

// The id is all a name lookup hands back, so a new member needs a row here and a case in
// InvokeMember. With the row alone the name resolves, but Invoke answers DISP_E_MEMBERNOTFOUND.
constexpr Member kMembers[] = {
    {u"FileName", kDispFileName},
    {u"Play", kDispPlay},
    {u"Pause", kDispPause},
    {u"Stop", kDispStop},
    {u"AutoStart", kDispAutoStart},
    {u"Volume", kDispVolume},
    {u"ErrorCode", kDispErrorCode},
    {u"ErrorDescription", kDispErrorDescription},
    {u"HasError", kDispHasError},
    {u"SendPlayStateChangeEvents", kDispSendPlayStateChangeEvents},
    {u"Duration", kDispDuration},
    {u"CurrentPosition", kDispCurrentPosition},
    {u"GetMediaInfoString", kDispGetMediaInfoString},
    {u"Open", kDispOpen},
    {u"AutoRewind", kDispAutoRewind},
};

// Compares without regard to case, one UTF-16 unit at a time.
bool SameName(const char16_t* a, const char16_t* b)
{
    for (; *a && *b; ++a, ++b) {
        if (std::towlower(*a) != std::towlower(*b)) return false;
    }
    // The loop ends at the first terminator, so this holds only if both names ended together:
    // "Pla" against "Play" compares 0 with 'y' and fails.
    return *a == *b;
}

// The argument at `index` counted from the first (arguments are stored last
// first).
const VARIANT* Argument(const DISPPARAMS& parameters, uint32_t index)
{
    return index < parameters.cArgs ? &parameters.rgvarg[parameters.cArgs - 1 - index] : nullptr;
}

bool ToLong(const VARIANT* value, int32_t& out)
{
    if (!value) return false;
    switch (value->vt) {
    case VT_I4: out = value->lVal; return true;
    // VARIANT_TRUE is -1 in the variant, so any nonzero value is brought to 1 here.
    case VT_BOOL: out = value->boolVal ? 1 : 0; return true;
    case VT_R8:
        // NaN compares false with everything and would slip past the range test alone, hence
        // isfinite. The range must be checked before rounding, because the narrowing cast cannot
        // report an overflow.
        if (!std::isfinite(value->dblVal) || std::fabs(value->dblVal) > 2147483647.0) return false;
        // lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        out = static_cast<int32_t>(std::lround(value->dblVal));
        return true;
    default: return false;
    }
}

// Passes a VT_R8 on unrounded and leaves the other types, and a null value, to ToLong, so an
// integer or a boolean is also accepted as a number.
bool ToDouble(const VARIANT* value, double& out)
{
    if (value && value->vt == VT_R8) {
        out = value->dblVal;
        return true;
    }
    int32_t number;
    if (!ToLong(value, number)) return false;
    out = number;
    return true;
}

// A caller that wants no result passes null, and the value is dropped. VariantInit overwrites
// without freeing, so a string still held in the result must be cleared by the caller beforehand.
void SetLong(VARIANT* result, int32_t value)
{
    if (result) {
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = value;
    }
}

void SetBool(VARIANT* result, BOOL value)
{
    if (result) {
        VariantInit(result);
        result->vt = VT_BOOL;
        // Automation expects -1 for true, not the 1 of a BOOL.
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

void SetDouble(VARIANT* result, double value)
{
    if (result) {
        VariantInit(result);
        result->vt = VT_R8;
        result->dblVal = value;
    }
}

// Takes over the string: it either moves into the result, whose holder frees it with VariantClear,
// or is freed here when there is no result.
void SetString(VARIANT* result, BSTR value)
{
    if (result) {
        VariantInit(result);
        result->vt = VT_BSTR;
        result->bstrVal = value;
    } else {
        SysFreeString(value);
    }
}

} // namespace

HRESULT CKVPlayer::GetTypeInfoCount(uint32_t* count)
{
    // Reports no type information, which matches GetTypeInfo answering E_NOTIMPL.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CKVPlayer::GetTypeInfo(uint32_t, LCID, void** typeInfo)
{
    if (typeInfo) *typeInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT CKVPlayer::GetIDsOfNames(REFIID, char16_t** names, uint32_t count, LCID, DISPID* ids)
{
    if (!names || !ids || count == 0) return E_POINTER;
    HRESULT result = S_OK;
    // Only the member's name is known; argument names are not.
    for (uint32_t i = 0; i < count; ++i)
        ids[i] = -1;
    for (const Member& member : kMembers) {
        if (names[0] && SameName(names[0], member.m_name)) ids[0] = member.m_id;
    }
    // The id of a known member is still filled in when argument names follow it. The call as a
    // whole then fails, with -1 left in the places of those names.
    if (ids[0] == -1 || count > 1) result = DISP_E_UNKNOWNNAME;
    return result;
}

HRESULT CKVPlayer::Invoke(DISPID id, REFIID, LCID, uint16_t flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                          uint32_t* argumentError)
{
    // Stands in for a null parameter block, so InvokeMember can read the count without a null
    // check.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    DISPPARAMS& arguments = parameters ? *parameters : none;
    // InvokeMember relies on this: once cArgs is 1, it reads the first argument without another
    // check of the array.
    if (arguments.cArgs > 0 && !arguments.rgvarg) return E_INVALIDARG;
    const HRESULT outcome = InvokeMember(id, flags, arguments, result);
    if (outcome == DISP_E_TYPEMISMATCH && argumentError) *argumentError = 0;
    return outcome;
}

// Chooses the member by id and the direction by flags. For a property that can be written, put
// wins over the other flags and anything else reads it; read-only properties insist on the get
// flag and methods on the method flag.
HRESULT CKVPlayer::InvokeMember(DISPID id, uint16_t flags, DISPPARAMS& parameters, VARIANT* result)
{
    const bool get = flags & DISPATCH_PROPERTYGET;
    const bool put = flags & DISPATCH_PROPERTYPUT;
    const bool method = flags & DISPATCH_METHOD;
    const VARIANT* first = Argument(parameters, 0);
    int32_t number = 0;
    double real = 0;

    // A put takes exactly its one value; the getters and the methods without
    // arguments take none.
    auto putLong = [&](auto member) {
        if (parameters.cArgs != 1) return DISP_E_BADPARAMCOUNT;
        // The boolean properties come through here too, so VARIANT_TRUE reaches put_AutoStart as
        // 1.
        return ToLong(first, number) ? (this->*member)(number) : DISP_E_TYPEMISMATCH;
    };
    auto getLong = [&](auto member) {
        int32_t value = 0;
        const HRESULT outcome = (this->*member)(&value);
        // The result is written only after success; a failing getter leaves the caller's variant
        // as it was.
        if (SUCCEEDED(outcome)) SetLong(result, value);
        return outcome;
    };
    auto getBool = [&](auto member) {
        BOOL value = 0;
        const HRESULT outcome = (this->*member)(&value);
        if (SUCCEEDED(outcome)) SetBool(result, value);
        return outcome;
    };
    auto getDouble = [&](auto member) {
        double value = 0;
        const HRESULT outcome = (this->*member)(&value);
        if (SUCCEEDED(outcome)) SetDouble(result, value);
        return outcome;
    };
    auto getString = [&](auto member) {
        BSTR value = nullptr;
        const HRESULT outcome = (this->*member)(&value);
        // The string from the getter belongs to this call until SetString takes it over.
        if (SUCCEEDED(outcome)) SetString(result, value);
        return outcome;
    };
    auto takeString = [&](auto member) {
        if (parameters.cArgs != 1) return DISP_E_BADPARAMCOUNT;
        // An empty variant is let through and becomes a null string below. The count check above
        // guarantees that first is not null here.
        if (first->vt != VT_BSTR && first->vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        return (this->*member)(first->vt == VT_BSTR ? first->bstrVal : nullptr);
    };

    switch (id) {
    case kDispFileName: return put ? takeString(&CKVPlayer::put_FileName) : getString(&CKVPlayer::get_FileName);
    case kDispOpen: return method ? takeString(&CKVPlayer::Open) : DISP_E_MEMBERNOTFOUND;
    case kDispPlay: return method ? Play() : DISP_E_MEMBERNOTFOUND;
    case kDispPause: return method ? Pause() : DISP_E_MEMBERNOTFOUND;
    case kDispStop: return method ? Stop() : DISP_E_MEMBERNOTFOUND;
    case kDispAutoStart: return put ? putLong(&CKVPlayer::put_AutoStart) : getBool(&CKVPlayer::get_AutoStart);
    case kDispAutoRewind: return put ? putLong(&CKVPlayer::put_AutoRewind) : getBool(&CKVPlayer::get_AutoRewind);
    case kDispSendPlayStateChangeEvents:
        return put ? putLong(&CKVPlayer::put_SendPlayStateChangeEvents)
                   : getBool(&CKVPlayer::get_SendPlayStateChangeEvents);
    case kDispVolume: return put ? putLong(&CKVPlayer::put_Volume) : getLong(&CKVPlayer::get_Volume);
    case kDispErrorCode: return get ? getLong(&CKVPlayer::get_ErrorCode) : DISP_E_MEMBERNOTFOUND;
    case kDispErrorDescription: return get ? getString(&CKVPlayer::get_ErrorDescription) : DISP_E_MEMBERNOTFOUND;
    case kDispHasError: return get ? getBool(&CKVPlayer::get_HasError) : DISP_E_MEMBERNOTFOUND;
    case kDispDuration: return get ? getDouble(&CKVPlayer::get_Duration) : DISP_E_MEMBERNOTFOUND;
    case kDispCurrentPosition:
        if (!put) return getDouble(&CKVPlayer::get_CurrentPosition);
        if (parameters.cArgs != 1) return DISP_E_BADPARAMCOUNT;
        return ToDouble(first, real) ? put_CurrentPosition(real) : DISP_E_TYPEMISMATCH;
    case kDispGetMediaInfoString:
        if (!method) return DISP_E_MEMBERNOTFOUND;
        if (parameters.cArgs != 2) return DISP_E_BADPARAMCOUNT;
        return ToLong(first, number) ? GetMediaInfoString(number, nullptr) : DISP_E_TYPEMISMATCH;
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace talvorn::media
