#pragma once
// The program's clipboard: follows the system clipboard without waiting on
// it. When the clipboard gets a new owner, the toolkit is asked only which
// formats the owner offers; a paste then asks for the data it needs, and its
// answer arrives as an event, so an owner that answers slowly or never holds
// no window. Copies go to the clipboard through wx (CWxClipboard) and into
// the snapshot at once. Without a display the snapshot knows only the
// program's own copies.
//
// A window that owns windows with text fields (the main frame) holds the
// clipboard for them: their Paste asks FindClipboard.

#include "widgets/ClipboardSnapshot.h"
#include "widgets/ui/WxClipboard.h"

#include <memory>

class wxWindow;

namespace talvorn {

struct CClipboardWatchCallbacks;

class CClipboardWatch final : private IClipboardFetcher {
public:
    // Starts following the clipboard and asks for its current formats.
    CClipboardWatch();
    // Answers that come later are dropped.
    ~CClipboardWatch() override;
    CClipboardWatch(const CClipboardWatch&) = delete;
    CClipboardWatch& operator=(const CClipboardWatch&) = delete;

    CClipboardSnapshot& Snapshot() { return m_snapshot; }

private:
    friend struct CClipboardWatchCallbacks;
    struct CState;

    void Fetch(const std::wstring& format, std::function<void(std::span<const uint8_t>)> answer) override;

    // Shared with the toolkit's pending requests, which outlive the watch.
    std::shared_ptr<CState> m_state;
    CWxClipboard m_writer;
    CClipboardSnapshot m_snapshot;
};

// A window that holds the program's clipboard for the windows it owns.
class IClipboardHolder {
public:
    virtual CClipboardSnapshot& Clipboard() = 0;

protected:
    ~IClipboardHolder() = default;
};

// The clipboard of the window or the nearest of its parents that holds one;
// null when none does.
CClipboardSnapshot* FindClipboard(const wxWindow* window);
// A text field's Paste state: what its holder's clipboard last offered, never
// the clipboard itself. Without a holder the toolkit's own paste is left to
// find out (it pastes nothing when there is nothing).
bool ClipboardMayHoldText(const wxWindow* window);

} // namespace talvorn
