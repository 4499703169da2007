/*
 * Both commands take one path: Fetch asks the clipboard for text, the answer moves to the window's
 * event loop, and ReadGame or ReadPosition parses it and hands a game to m_setGame. Refusals and
 * notes end in ShowMessage. The waiting callbacks hold m_alive only weakly, so they do nothing
 * once this object is gone.
 */
#include "app/shell/FramePaste.h"

#include "core/chess/Game.h"
#include "core/util/StringTable.h"
#include "widgets/Clipboard.h"
#include "widgets/ui/MessageBox.h"

#include <wx/msgdlg.h>
#include <wx/window.h>

namespace talvorn {

CFramePaste::CFramePaste(wxWindow& window, CClipboardSnapshot& clipboard, std::function<bool(const CGame&)> setGame)
    : m_window(window), m_clipboard(clipboard), m_setGame(std::move(setGame))
{ }

CFramePaste::~CFramePaste() = default;

void CFramePaste::PasteGame()
{
    Fetch(kGameTextFormat, [this](const std::wstring& text) { ReadGame(text); });
}

void CFramePaste::PastePosition()
{
    Fetch(kPositionTextFormat, [this](const std::wstring& text) { ReadPosition(text); });
}

void CFramePaste::Fetch(const std::wstring& privateFormat, std::function<void(const std::wstring&)> paste)
{
    m_clipboard.FetchText(privateFormat,
                          [this, alive = std::weak_ptr<bool>(m_alive), paste = std::move(paste)](CPastedText pasted) {
                              // Tested before m_window is touched, because `this` may dangle by
                              // now.
                              if (alive.expired()) return;
                              // Carried on from the event loop: the answer may come inside the
                              // toolkit's clipboard handling, and a paste may ask the user first.
                              m_window.CallAfter([this, alive, paste, pasted = std::move(pasted)] {
                                  // Tested again: the object can end between the post and this
                                  // call.
                                  if (alive.expired()) return;
                                  // An answer with neither a refusal nor a text ends here
                                  // silently.
                                  if (!pasted.m_refusal.empty())
                                      ShowMessage(pasted.m_refusal);
                                  else if (pasted.m_text)
                                      paste(*pasted.m_text);
                              });
                          });
}

void CFramePaste::ReadPosition(const std::wstring& text)
{
    CPosition position;
    position.SetStartPosition();
    std::wstring refusal;
    if (ReadPastedPosition(text, position, refusal))
        m_setGame(CGame(position));
    else
        ShowMessage(refusal);
}

void CFramePaste::ReadGame(const std::wstring& text)
{
    CGame game;
    std::wstring note;
    const bool read = ReadPastedGame(text, game, note);
    if (!read && note.empty()) note = L"The clipboard's text holds no game.";
    // A failed read skips m_setGame and shows its note. A game read with a note is set first and
    // the note follows, unless m_setGame returns false: then nothing was replaced and the note is
    // dropped.
    if ((!read || m_setGame(game)) && !note.empty()) ShowMessage(note);
}

void CFramePaste::ShowMessage(const std::wstring& text)
{
    ShowMessageBox(wxString(text), wxString(ProgramTitle()), wxOK | wxICON_EXCLAMATION, &m_window);
}

} // namespace talvorn
