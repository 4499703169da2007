// The frame's game and database file commands, their messages, and the
// documents the frame opens after its first paint: the last database and
// the backup of the last game.

#include "app/shell/ChessFrame.h"

#include "widgets/ui/MessageBox.h"
#include "app/shell/FrameDatabaseHost.h"
#include "app/shell/FramePaste.h"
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
    // Like Load Game, they wait while a lesson holds the game.
    for (unsigned command : {ID_NEXT_GAME, ID_PREVIOUS_GAME})
        m_commands.OnUpdate(command,
                            [this, &files](CCmdUI& ui) { ui.Enable(files.CanStepListedGames() && CanReplaceGame()); });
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
    m_paste = std::make_unique<CFramePaste>(*this, *m_clipboard,
                                            [this](const CGame& game) { return SetGameAsItCame(game, true, true); });
    m_commands.OnCommand(ID_PASTE_POSITION, [this](unsigned) { m_paste->PastePosition(); });
    m_commands.OnUpdate(ID_PASTE_POSITION,
                        [this](CCmdUI& ui) { ui.Enable(m_clipboard->OffersTextOr(kPositionTextFormat)); });
    m_commands.OnCommand(ID_EDIT_PASTE, [this](unsigned) { m_paste->PasteGame(); });
    m_commands.OnUpdate(ID_EDIT_PASTE, [this](CCmdUI& ui) { ui.Enable(m_clipboard->OffersTextOr(kGameTextFormat)); });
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
    const CBackupFacts facts = LoadAutosave(backup, m_settings, m_dataFolder, &notice);
    // A game of a database, or one with moves that nobody had claimed (a
    // pasted one), comes back as it was; a new game is the user's against
    // the engine, as always.
    const CGameHeader& header = backup.Header();
    if (facts.m_origin || (header.m_white.empty() && header.m_black.empty() && backup.GetMainLine().GetSize() > 0))
        SetGameAsItCame(backup, false, false);
    else
        SetGame(backup, false, false);
    if (!notice.empty()) ShowNotice(notice);
    // A backup kept while the program ran: it ended without closing.
    if (facts.m_running && (facts.m_origin || backup.GetMainLine().GetSize() > 0))
        ShowStatusWord(L"The game on the board was restored after the program ended unexpectedly");
    // The game it was, as it was: Save replaces that game of the database,
    // and changes never saved are asked about before the game goes.
    if (facts.m_origin) m_database->RestoreGameOrigin(*facts.m_origin);
    if (facts.m_changed) m_changes.MarkChanged();
    m_sounds.PlayEvent(kSoundNewGame);
    m_keepTimer.Start(kKeepStateMs);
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

CBackupFacts CChessFrame::CurrentBackupFacts()
{
    const CGame& game = GetGameForWriting();
    CBackupFacts facts;
    facts.m_moveOrdinal = game.GetCurrentNodeOrdinal();
    // A problem's moves are answers, not work to save.
    facts.m_changed = !IsTacticsMode() && IsGameChanged();
    if (!IsTacticsMode()) facts.m_origin = m_database->GetGameOrigin();
    return facts;
}

std::vector<CUnwrittenFile> CChessFrame::SaveDocuments()
{
    std::vector<CUnwrittenFile> unwritten;
    if (!m_documentsLoaded) return unwritten;
    m_database->StoreSettings(m_settings);
    if (std::optional<CUnwrittenFile> failed =
            SaveAutosave(GetGameForWriting(), CurrentBackupFacts(), m_settings, m_dataFolder))
        unwritten.push_back(std::move(*failed));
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
