#pragma once
// Edit > Paste and Paste Position of the main frame: the clipboard's text,
// fetched without waiting (the owner answers later, or never), read as a
// game or a position and made the frame's game. What was refused, or where a
// game was cut, is said in a message over the window.

#include "widgets/ClipboardSnapshot.h"

#include <functional>
#include <memory>
#include <string>

class wxWindow;

namespace talvorn {

class CGame;

class CFramePaste {
public:
    // `setGame` makes a game the frame's (false when the user kept the
    // changed game there); `window` carries the messages.
    CFramePaste(wxWindow& window, CClipboardSnapshot& clipboard, std::function<bool(const CGame&)> setGame);
    ~CFramePaste();
    CFramePaste(const CFramePaste&) = delete;
    CFramePaste& operator=(const CFramePaste&) = delete;

    void PasteGame();
    void PastePosition();

private:
    // The clipboard's text of the private format (or plain text) handed to
    // `paste` on the window's event loop once the owner answered, never
    // after this object's end; a refusal is shown instead.
    void Fetch(const std::wstring& privateFormat, std::function<void(const std::wstring&)> paste);
    void ReadGame(const std::wstring& text);
    void ReadPosition(const std::wstring& text);
    void ShowMessage(const std::wstring& text);

    wxWindow& m_window;
    CClipboardSnapshot& m_clipboard;
    std::function<bool(const CGame&)> m_setGame;
    // Answers that come after the end find it expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvorn
