/*
 * Writes and reads the clipboard through wxTheClipboard, each method holding it open with a
 * wxClipboardLocker for its own length and giving false or nullopt when it cannot be opened.
 * PutText offers two formats in one object. The three reading methods share ReadCustom, which
 * fetches a format's raw bytes and leaves any decoding to them.
 */
#include "widgets/ui/WxClipboard.h"

#include "platform/Utf8.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace talvorn {

namespace {

// The 8-bit text target of X selections.
const wxDataFormat& AnsiTextFormat()
{
    static const wxDataFormat format(wxString("STRING"));
    return format;
}

const wxDataFormat& Utf8TextFormat()
{
    static const wxDataFormat format(wxString("UTF8_STRING"));
    return format;
}

// Needs the clipboard already open, which the callers' lockers see to; nullopt stands both for a
// format not offered and for a failed read.
std::optional<std::vector<uint8_t>> ReadCustom(const wxDataFormat& format)
{
    if (!wxTheClipboard->IsSupported(format)) return std::nullopt;
    wxCustomDataObject data(format);
    if (!wxTheClipboard->GetData(data)) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(data.GetData());
    return std::vector<uint8_t>(bytes, bytes + data.GetSize());
}

} // namespace

bool CWxClipboard::PutText(const std::wstring& text, const std::wstring& privateFormat)
{
    wxClipboardLocker locker;
    if (!locker) return false;
    // The composite owns the objects added to it and the clipboard takes over the composite, so
    // nothing is deleted here.
    auto* both = new wxDataObjectComposite;
    // True makes plain text the preferred format of the two.
    both->Add(new wxTextDataObject(wxString(text)), true);
    const std::vector<uint8_t> bytes = EncodePrivateClipboardText(text);
    auto* own = new wxCustomDataObject(wxDataFormat(wxString(privateFormat)));
    own->SetData(bytes.size(), bytes.data());
    both->Add(own);
    return wxTheClipboard->SetData(both);
}

bool CWxClipboard::IsFormatAvailable(const std::wstring& privateFormat)
{
    wxClipboardLocker locker;
    return !!locker && wxTheClipboard->IsSupported(wxDataFormat(wxString(privateFormat)));
}

std::optional<std::vector<uint8_t>> CWxClipboard::GetFormatBytes(const std::wstring& privateFormat)
{
    wxClipboardLocker locker;
    if (!locker) return std::nullopt;
    return ReadCustom(wxDataFormat(wxString(privateFormat)));
}

std::optional<std::wstring> CWxClipboard::GetUnicodeText()
{
    // By the UTF-8 target itself: wx's text object would also take the 8-bit
    // target and guess its code page.
    wxClipboardLocker locker;
    if (!locker) return std::nullopt;
    const auto bytes = ReadCustom(Utf8TextFormat());
    if (!bytes) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Cut at the first zero byte, if there is one: the bytes of "ab", a zero and "c" give "ab".
    // Without a zero, find returns npos and substr keeps everything.
    return Utf8ToWide(text.substr(0, text.find('\0')));
}

std::optional<std::string> CWxClipboard::GetAnsiBytes()
{
    wxClipboardLocker locker;
    if (!locker) return std::nullopt;
    const auto bytes = ReadCustom(AnsiTextFormat());
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace talvorn
