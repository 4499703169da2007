/*
 * Writes and deletes the registry keys by which clients find the player. The two ProgIDs lead to
 * the class id, and the class key leads on to the library's path. RegisterPlayer and
 * UnregisterPlayer build their key names with the same helpers, so that what is written is also
 * what is removed.
 */
#include "mediaplayer/plugin/Registration.h"

#include "core/util/CodePage.h"
#include "mediaplayer/player/KVPlayerInterface.h"

namespace talvorn::media::plugin {

using namespace com;

namespace {

constexpr const char16_t* kRoot = u"HKEY_CLASSES_ROOT\\";
constexpr const char16_t* kDescription = u"KVPlayer Class";
constexpr const char16_t* kAppId = u"KVMediaPlayer";

// The shared constants are wide strings, whose units are not 16 bits on every platform, while the
// host's functions take UTF-16 units.
std::u16string Text(const std::wstring& wide) { return WideToUtf16Units(wide); }

std::u16string Key(std::u16string_view path) { return kRoot + std::u16string(path); }

std::u16string ClassKey() { return Key(u"CLSID\\" + Text(FormatGuid(CLSID_KVPlayer))); }

} // namespace

HRESULT RegisterPlayer(const HostServices& services, const std::u16string& modulePath)
{
    const auto set = [&](const std::u16string& key, const char16_t* name, const std::u16string& value) {
        // The pointers are valid only during this call, because keys and values are often
        // temporaries; the host has to copy what it keeps.
        services.m_setString(services.m_host, key.c_str(), name, value.c_str());
    };
    const std::u16string progId = Text(kPlayerProgId);
    const std::u16string independent = Text(kPlayerVersionIndependentProgId);
    const std::u16string clsid = Text(FormatGuid(CLSID_KVPlayer));

    set(Key(progId), u"", kDescription);
    set(Key(progId) + u"\\CLSID", u"", clsid);
    set(Key(independent), u"", kDescription);
    set(Key(independent) + u"\\CLSID", u"", clsid);
    set(Key(independent) + u"\\CurVer", u"", progId);

    // The class key and its subkeys carry the way back to both ProgIDs, besides the path and the
    // threading model.
    const std::u16string classKey = ClassKey();
    set(classKey, u"", kDescription);
    set(classKey, u"AppID", kAppId);
    set(classKey + u"\\ProgID", u"", progId);
    set(classKey + u"\\VersionIndependentProgID", u"", independent);
    set(classKey + u"\\Programmable", u"", u"");
    set(classKey + u"\\InprocServer32", u"", modulePath);
    set(classKey + u"\\InprocServer32", u"ThreadingModel", u"Free");
    set(classKey + u"\\TypeLib", u"", Text(FormatGuid(LIBID_KVMediaPlayerLib)));

    set(Key(u"AppID\\") + kAppId, u"", kAppId);
    set(Key(u"AppID\\KVMediaPlayer.DLL"), u"AppID", kAppId);
    return S_OK;
}

HRESULT UnregisterPlayer(const HostServices& services)
{
    // Names the five top keys that RegisterPlayer writes, not the subkeys below them. A new top
    // key there needs an entry here as well.
    for (const std::u16string& key : {Key(Text(kPlayerProgId)), Key(Text(kPlayerVersionIndependentProgId)), ClassKey(),
                                      Key(u"AppID\\") + kAppId, Key(u"AppID\\KVMediaPlayer.DLL")})
        services.m_deleteKey(services.m_host, key.c_str());
    return S_OK;
}

} // namespace talvorn::media::plugin
