#pragma once
// The games list of the database dialog: a virtual list that asks its model
// for the visible cells only, under a header that sorts by a tap on a
// column title. Text records show their title in bold across the row, games
// marked deleted grey and struck out, a game whose header can't be read its
// number and empty cells. The row menu (227) holds Open, Game Data...,
// Delete Game, the host dialog's quick filters and Remove Deleted Games; the
// host routes its commands here first. Columns are kept under "ChessDBList";
// those the user has not sized take the width of the games on screen when
// the list opens, shows other games or resizes, never when it is sorted.
// A game number posted to the list's message target is selected and shown.

#include "dialogs/GamesListModel.h"
#include "core/util/SettingsStore.h"
#include "platform/CmdTarget.h"
#include "widgets/ui/BusyCursor.h"
#include "widgets/ui/ListCtrlEx.h"

#include <wx/font.h>
#include <wx/imaglist.h>

#include <functional>
#include <map>
#include <memory>

namespace talvorn {

class CChessDBList : public CListCtrlEx, public CCmdTarget, private IGamesListView {
public:
    CChessDBList(wxWindow* parent, wxWindowID id, CSettingsStore& settings, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, const CResourceChain& chain = CResourceChain::Program());
    ~CChessDBList() override;

    CGamesListModel& Model() { return m_model; }
    const CGamesListModel& Model() const { return m_model; }
    // Where kSelectGameNumberMessage is posted to this list.
    CMessageTargetHandle GetMessageTarget() { return m_messages.GetHandle(); }

    using GameDataEditor = std::function<std::optional<CGameHeader>(const CGameHeader& header)>;
    using ProgressRunner = std::function<void(const std::function<void(CProgressSink&)>& work)>;
    using ErrorDisplay = std::function<void(const std::wstring& message)>;
    using YesNoQuestion = std::function<bool(const std::wstring& question)>;
    using RowCountFollower = std::function<void(int rows)>;
    // What the list asks through, replaced by its host or by tests: the game
    // data sheet (the edited header after OK), the progress dialog, the
    // message that shows a database failure and the Yes/No question (true
    // for Yes). Unset, the sheet and the progress dialog open; the message
    // and the question are message boxes until replaced.
    void SetGameDataEditor(GameDataEditor edit) { m_editGameData = std::move(edit); }
    void SetProgressRunner(ProgressRunner run) { m_runWithProgress = std::move(run); }
    void SetErrorDisplay(ErrorDisplay showError) { m_showError = std::move(showError); }
    void SetYesNoQuestion(YesNoQuestion askYesNo) { m_askYesNo = std::move(askYesNo); }
    // Told the number of rows whenever it changes (its host says how many
    // games are listed).
    void SetRowCountFollower(RowCountFollower follow) { m_followRowCount = std::move(follow); }

    // The list's font changed: the bold and struck-out copies follow.
    bool SetFont(const wxFont& font) override;

    CListCell GetCell(int row, int column) const override;
    bool DrawRow(wxDC& dc, int row, const wxRect& rect, bool selected) override;
    // The number column fits the database's highest game number, so no
    // number is cut when a sort or a scroll shows the last games.
    std::wstring WidestCellText(int column) const override;
    void OnActivate(int row) override;
    void OnColumnClick(int column) override;
    unsigned GetContextMenuId() const override { return kGamesListMenu; }

    // The medal picture's size: 2d x d pixels, d from the vertical dpi.
    static int MedalHeight();

private:
    // IGamesListView
    // New rows: the columns the user has not sized fit them.
    void SetRowCount(int count) override;
    // Sorted rows: the widths stay, so a second tap finds the same title.
    void ShowSortedRows() override { Refresh(); }
    int GetSelectionMark() const override { return GetSelection(); }
    void SelectRow(int row) override { SelectItem(row); }
    void RedrawRow(int row) override;
    void SetSortMarker(int column, bool ascending) override;
    std::optional<CGameHeader> EditGameData(const CGameHeader& header) override;
    void RunWithProgress(const std::function<void(CProgressSink&)>& work) override;
    void RunBusy(const std::function<void()>& work) override { RunWithBusyCursor(work); }
    bool AskYesNo(const std::wstring& question) override { return m_askYesNo && m_askYesNo(question); }

    void AddColumns();
    void MakeFonts();
    int MedalImage(uint32_t medals) const;
    // Runs a command of the model; a failure is shown.
    void RunCommand(unsigned command);

    CSettingsStore& m_settings;
    GameDataEditor m_editGameData;
    ProgressRunner m_runWithProgress;
    ErrorDisplay m_showError;
    YesNoQuestion m_askYesNo;
    RowCountFollower m_followRowCount;
    // The model reads through a cache and so changes when asked for cells.
    mutable CGamesListModel m_model;
    // Medal pictures are made when a cell first shows their combination.
    std::unique_ptr<wxImageList> m_medalImages;
    mutable std::map<uint32_t, int> m_medalImageOf;
    wxFont m_struckFont;
    wxFont m_boldFont;
    // Last: messages still queued are dropped before the model goes.
    CMessageTarget m_messages;
};

} // namespace talvorn
