// The frame's game and database file commands, their messages, and the
// documents the frame opens after its first paint: the last database and
// the backup of the last game.

#include "app/shell/ChessFrame.h"

#include "widgets/ui/MessageBox.h"
#include "app/shell/FrameDatabaseHost.h"
#include "core/util/StringTable.h"
#include "platform/ResourceReaders.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <algorithm>
#include <utility>

namespace talvorn {

std::function<bool(std::wstring_view)> CChessFrame::MenuLabelFits(unsigned command)
{
    wxMenuBar* bar = GetMenuBar();
    wxMenu* menu = nullptr;
    const wxMenuItem* item = bar != nullptr ? bar->FindItem(WxIdFromCommand(command), &menu) : nullptr;
    if (item == nullptr || menu == nullptr) return {};
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const auto width = [this, font](const wxString& text) {
        int x = 0, y = 0;
        GetTextExtent(text, &x, &y, nullptr, nullptr, &font);
        return x;
    };
    // A menu is no wider than the screen: its labels have the screen less
    // the menu's margins (the check column on the left, a padding on the
    // right), or what its widest other label takes anyway.
    int room = GetScreenInfo().m_workArea.Width() - ScaleX(kMenuMarginsX);
    for (const wxMenuItem* other : menu->GetMenuItems())
        if (other != item && !other->IsSeparator() && !other->IsSubMenu())
            room = std::max(room, width(other->GetItemLabelText()));
    return [width, room](std::wstring_view label) { return width(wxString(label.data(), label.size())) <= room; };
}

void CChessFrame::BindFileCommands()
{
    m_databaseHost = std::make_unique<CFrameDatabaseHost>(*this, m_settings);
    m_database = std::make_unique<CFrameDatabase>(*m_databaseHost);
    CFrameDatabase& files = *m_database;
    m_commands.OnCommand(ID_LOAD_GAME, [&files](unsigned) { files.ShowDatabaseDialog(); });
    m_commands.OnCommand(ID_NEXT_GAME, [&files](unsigned) { files.LoadListedGame(+1); });
    m_commands.OnCommand(ID_PREVIOUS_GAME, [&files](unsigned) { files.LoadListedGame(-1); });
    for (unsigned command : {ID_NEXT_GAME, ID_PREVIOUS_GAME})
        m_commands.OnUpdate(command, [&files](CCmdUI& ui) { ui.Enable(files.CanStepListedGames()); });
    m_commands.OnCommand(ID_SAVE_GAME, [&files](unsigned) { files.SaveGame(); });
    m_commands.OnUpdate(ID_SAVE_GAME, [this, &files](CCmdUI& ui) {
        ui.Enable(files.OffersSaveGame());
        ui.SetText(files.SaveGameText(MenuLabelFits(ID_SAVE_GAME)));
    });
    m_commands.OnCommand(ID_REPLACE_GAME, [&files](unsigned) { files.ReplaceGame(); });
    m_commands.OnUpdate(ID_REPLACE_GAME, [&files](CCmdUI& ui) { ui.Enable(files.OffersReplaceGame()); });
    m_commands.OnCommand(ID_SAVE_AS_NEW_GAME, [&files](unsigned) { files.SaveAsNewGame(); });
    m_commands.OnCommand(ID_NEW_DATABASE, [&files](unsigned) { files.NewDatabase(); });
    m_commands.OnCommand(ID_ONLINE_DATABASE, [&files](unsigned) { files.OnlineDatabase(); });

    // The clipboard: positions as FEN, games as PGN. A paste completes when
    // the clipboard's owner answers; the menus ask only which formats it
    // offers, never the clipboard.
    m_commands.OnCommand(ID_COPY_POSITION, [this](unsigned) {
        m_clipboard->PutText(PositionClipboardText(GetGameForWriting().GetCurrentPosition()), kPositionTextFormat);
    });
    m_commands.OnCommand(ID_EDIT_COPY, [this](unsigned) {
        m_clipboard->PutText(GameClipboardText(GetGameForWriting()), kGameTextFormat);
    });
    m_commands.OnCommand(ID_PASTE_POSITION, [this](unsigned) {
        FetchPastedText(kPositionTextFormat, [this](const std::wstring& text) { PastePosition(text); });
    });
    m_commands.OnUpdate(ID_PASTE_POSITION,
                        [this](CCmdUI& ui) { ui.Enable(m_clipboard->OffersTextOr(kPositionTextFormat)); });
    m_commands.OnCommand(ID_EDIT_PASTE, [this](unsigned) {
        FetchPastedText(kGameTextFormat, [this](const std::wstring& text) { PasteGame(text); });
    });
    m_commands.OnUpdate(ID_EDIT_PASTE, [this](CCmdUI& ui) { ui.Enable(m_clipboard->OffersTextOr(kGameTextFormat)); });
}

void CChessFrame::FetchPastedText(const std::wstring& privateFormat, std::function<void(const std::wstring&)> paste)
{
    m_clipboard->FetchText(privateFormat,
                           [this, alive = std::weak_ptr<bool>(m_alive), paste = std::move(paste)](CPastedText pasted) {
                               if (alive.expired()) return;
                               // Carried on from the event loop: the answer may come inside the
                               // toolkit's clipboard handling, and a paste may ask the user first.
                               CallAfter([this, paste, pasted = std::move(pasted)] {
                                   if (!pasted.m_refusal.empty())
                                       ShowPasteMessage(pasted.m_refusal);
                                   else if (pasted.m_text)
                                       paste(*pasted.m_text);
                               });
                           });
}

void CChessFrame::PastePosition(const std::wstring& text)
{
    CPosition position;
    position.SetStartPosition();
    std::wstring refusal;
    if (ReadPastedPosition(text, position, refusal))
        SetGame(CGame(position), true, true);
    else
        ShowPasteMessage(refusal);
}

void CChessFrame::PasteGame(const std::wstring& text)
{
    CGame game;
    std::wstring note;
    const bool read = ReadPastedGame(text, game, note);
    if (!read && note.empty()) note = L"The clipboard's text holds no game.";
    if ((!read || SetGame(game, true, true)) && !note.empty()) ShowPasteMessage(note);
}

void CChessFrame::ShowPasteMessage(const std::wstring& text)
{
    ShowMessageBox(wxString(text), wxString(ProgramTitle()), wxOK | wxICON_EXCLAMATION, this);
}

CGameDatabase* CChessFrame::GetCurrentDatabase() const
{
    return m_database != nullptr ? m_database->GetCurrentDatabase() : nullptr;
}

void CChessFrame::LoadDocuments()
{
    if (m_documentsLoaded) return;
    m_documentsLoaded = true;
    {
        wxBusyCursor wait;
        m_database->LoadSettings(m_settings);
    }
    CGame backup;
    std::wstring notice;
    LoadAutosave(backup, m_settings, m_dataFolder, &notice);
    SetGame(backup, false, false);
    if (!notice.empty()) ShowNotice(notice);
    if (m_settings.GetInt(kGameChangedKey, 0) != 0) m_changes.MarkChanged();
    m_sounds.PlayEvent(kSoundNewGame);
}

void CChessFrame::ShowNotice(const std::wstring& line)
{
    // Lines of one start come in one box, once the window is there.
    if (m_notices.empty())
        CallAfter([this] {
            ShowMessageBox(wxString(std::exchange(m_notices, std::wstring())), wxString(ProgramTitle()),
                           wxOK | wxICON_INFORMATION, this);
        });
    m_notices += (m_notices.empty() ? L"" : L"\n") + line;
}

std::vector<CUnwrittenFile> CChessFrame::SaveDocuments()
{
    std::vector<CUnwrittenFile> unwritten;
    if (!m_documentsLoaded) return unwritten;
    m_database->StoreSettings(m_settings);
    if (std::optional<CUnwrittenFile> failed = SaveAutosave(GetGameForWriting(), m_settings, m_dataFolder))
        unwritten.push_back(std::move(*failed));
    m_settings.SetInt(kGameChangedKey, !IsTacticsMode() && IsGameChanged() ? 1 : 0);
    return unwritten;
}

std::wstring CChessFrame::FrameString(unsigned id) const
{
    return FindResourceString(m_chain, id).value_or(LoadResourceString(id));
}

void CChessFrame::AnnounceGameEnd(unsigned stringId)
{
    ShowMessageBox(wxString(FrameString(stringId)), wxString(ProgramTitle()), wxOK | wxICON_INFORMATION, this);
}

} // namespace talvorn
