#pragma once
// What the system clipboard last offered, kept in memory: the menus take
// Paste's state from here and a paste reads from here, so the user-interface
// thread never waits on the program that owns the clipboard. Each time the
// clipboard's owner changes the snapshot is emptied and filled again by the
// answers to requests made for that change (BeginOwnerChange); answers that
// come after a newer change are dropped. This program's own copies go to the
// clipboard through the writer and are known at once.

#include "widgets/Clipboard.h"

#include <cstdint>
#include <map>
#include <string>

namespace talvorn {

// The names the snapshot keeps plain text under: the X selection targets.
inline constexpr const wchar_t* kUtf8TextTarget = L"UTF8_STRING";
inline constexpr const wchar_t* kAnsiTextTarget = L"STRING";

class CClipboardSnapshot : public IClipboard {
public:
    // writer: the system clipboard, of which only PutText is used.
    explicit CClipboardSnapshot(IClipboard* writer = nullptr) : m_writer(writer) { }

    // The clipboard has a new owner: what it offered before is gone. Returns
    // the number that the answers for this owner carry.
    uint64_t BeginOwnerChange();
    // One format's bytes as the owner of change `generation` gave them; empty
    // or late answers change nothing.
    void Offer(uint64_t generation, const std::wstring& format, std::vector<uint8_t> bytes);

    // Plain text is offered (what a text field's Paste takes).
    bool OffersText() const { return m_formats.count(kUtf8TextTarget) != 0 || m_formats.count(kAnsiTextTarget) != 0; }

    bool PutText(const std::wstring& text, const std::wstring& privateFormat) override;
    bool IsFormatAvailable(const std::wstring& format) override;
    std::optional<std::vector<uint8_t>> GetFormatBytes(const std::wstring& format) override;
    std::optional<std::wstring> GetUnicodeText() override;
    std::optional<std::string> GetAnsiBytes() override;

private:
    IClipboard* m_writer;
    uint64_t m_generation = 0;
    std::map<std::wstring, std::vector<uint8_t>> m_formats;
};

} // namespace talvorn
