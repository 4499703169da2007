#pragma once
// What the system clipboard offers, kept as the names of its formats: the
// menus take Paste's state from here, so neither they nor an owner change
// wait on the program that owns the clipboard or hold its data. Each time
// the clipboard's owner changes the names are emptied and filled again by
// the owner's list for that change (BeginOwnerChange); lists that come after
// a newer change are dropped. A paste fetches the data it needs then,
// through the fetcher, and completes when the owner answers. This program's
// own copies go to the clipboard through the writer and are known at once.

#include "widgets/Clipboard.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>

namespace talvorn {

// The names the snapshot keeps plain text under: the X selection targets.
inline constexpr const wchar_t* kUtf8TextTarget = L"UTF8_STRING";
inline constexpr const wchar_t* kAnsiTextTarget = L"STRING";

// The most bytes a paste takes: what the PGN database reads as one game
// (a game record holds less than 16 MiB), so no game is refused that the
// program could keep.
inline constexpr size_t kLongestPastedText = size_t{16} << 20;

// Asks the clipboard's owner for one format's data. The answer comes later
// from the event loop (or at once), empty when the owner gave nothing; it
// may never come. A fetcher answers only while the snapshot that asked lives.
class IClipboardFetcher {
public:
    virtual ~IClipboardFetcher() = default;
    virtual void Fetch(const std::wstring& format, std::function<void(std::span<const uint8_t>)> answer) = 0;
};

// A paste's text, or why there is none: `m_refusal` for a text too long for
// a game; neither when the clipboard gave no text.
struct CPastedText {
    std::optional<std::wstring> m_text;
    std::wstring m_refusal;
};

class CClipboardSnapshot {
public:
    // writer: the system clipboard, of which only PutText is used.
    explicit CClipboardSnapshot(IClipboard* writer = nullptr, IClipboardFetcher* fetcher = nullptr)
        : m_writer(writer), m_fetcher(fetcher)
    { }

    // The clipboard has a new owner: what it offered before is gone. Returns
    // the number that the owner's list for this change carries.
    uint64_t BeginOwnerChange();
    // The formats the owner of change `generation` offers; a late list
    // changes nothing.
    void OfferFormats(uint64_t generation, const std::vector<std::wstring>& formats);

    bool Offers(const std::wstring& format) const { return m_formats.count(format) != 0; }
    // Plain text is offered (what a text field's Paste takes).
    bool OffersText() const { return Offers(kUtf8TextTarget) || Offers(kAnsiTextTarget); }
    // The format, or plain text that may hold what it holds, is offered.
    bool OffersTextOr(const std::wstring& privateFormat) const { return Offers(privateFormat) || OffersText(); }

    // Puts the text on the system clipboard as plain text and the private
    // format; false when the clipboard cannot be opened.
    bool PutText(const std::wstring& text, const std::wstring& privateFormat);

    // The text of a paste: the private format's when offered, else the
    // UTF-8 text, else the 8-bit text; a format the owner answers with
    // nothing gives way to the next. `done` is called once the text is
    // there (or there is none), at once for this program's own copies; a
    // text longer than kLongestPastedText is refused with a message.
    void FetchText(const std::wstring& privateFormat, std::function<void(CPastedText)> done);

private:
    void FetchFirst(std::vector<std::wstring> formats, std::function<void(CPastedText)> done);

    IClipboard* m_writer;
    IClipboardFetcher* m_fetcher;
    uint64_t m_generation = 0;
    std::set<std::wstring> m_formats;
    // This program's own copy, until the next owner change.
    std::map<std::wstring, std::wstring> m_ownTexts;
};

// "The clipboard's text is longer than a game can be (52.8 MB; ...".
std::wstring PastedTextTooLongMessage(size_t bytes);

} // namespace talvorn
