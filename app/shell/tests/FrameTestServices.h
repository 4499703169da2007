#pragma once
// What the frame tests make a frame with: settings and resources of the
// test's own, the program's registry and panes, and a clipboard no other
// program on the display shares.

#include "app/shell/ChessFrame.h"

#include "widgets/tests/FakeClipboard.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace talvorn::testing {

struct CFrameTestServices {
    // A new frame, not shown; the window system owns it.
    CChessFrame* MakeFrame()
    {
        return new CChessFrame(m_settings, m_chain, CRegistry::Program(), ProgramPaneRows(), nullptr, &m_clipboard);
    }
    // Another program takes the clipboard with the text.
    void OfferText(std::string_view text)
    {
        m_owner.m_data = {{kUtf8TextTarget, std::vector<uint8_t>(text.begin(), text.end())}};
        m_clipboard.OfferFormats(m_clipboard.BeginOwnerChange(), {kUtf8TextTarget});
    }

    CSettingsStore m_settings;
    CResourceChain m_chain;
    CFakeClipboard m_system;
    CFakeClipboardOwner m_owner;
    CClipboardSnapshot m_clipboard{&m_system, &m_owner};
};

} // namespace talvorn::testing
