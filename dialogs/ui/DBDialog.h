#pragma once
// The database dialog (template 158): the games of one database in a list,
// a combo of the databases opened last ("DBDialog:Recents", four entries), a
// ".." button that opens another database file, the filter (its sheet, its
// switch, clearing and quick filters from the selected game) and the choice
// of a game to load. The caller hands in its database, games list and
// filter and takes back whatever the dialog ends with, Cancel included;
// after OK `m_nSelected` is the chosen game (-1 none). Database errors are
// shown naming the file and change nothing.

#include "dialogs/DBDialogState.h"
#include "core/util/SettingsStore.h"
#include "widgets/ui/HeaderDialog.h"

#include "widgets/ui/ListCtrlEx.h"

#include <functional>

namespace talvorn {

class CRecentsComboBox;

// The games list of the dialog: a row per entry of the games list with the
// game's number, players, result, event and site read from the database;
// its columns are kept under "ChessDBList". Enter or a double tap on a row
// opens that game.
class CDBGamesList : public CListCtrlEx {
public:
    CDBGamesList(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, const CResourceChain& chain = CResourceChain::Program());

    // Shows the list's entries (neither owned); no row is selected after.
    void SetGameList(CGameDatabase* database, const CGameIndexList* list);
    // The selected row's game number; -1 when none.
    int GetSelectedGameNumber() const;
    // Selects the row of the game; false when it is not listed.
    bool SelectGameNumber(int number);
    // The selected game's header; false when none is selected or it can't be read.
    bool GetSelectedHeader(CGameHeader& header) const;

    // The game a row opens (Enter, double tap).
    std::function<void(int number)> m_onOpen;

    CListCell GetCell(int row, int column) const override;
    void OnActivate(int row) override;

private:
    int NumberAt(int row) const;

    CGameDatabase* m_database = nullptr;
    const CGameIndexList* m_list = nullptr;
};

class CDBDialog : public CHeaderDialog {
public:
    CDBDialog(wxWindow* parent, CSettingsStore& settings, CDBDialogState::Opener open,
              CDBDialogState::PositionSource position = {}, const CResourceChain& chain = CResourceChain::Program());
    ~CDBDialog() override;

    void SetDatabase(std::unique_ptr<CGameDatabase> database, std::unique_ptr<CGameIndexList> list,
                     const CHeaderSearchMask& filter);
    // Opens the file; a failure is shown and keeps what is shown.
    void OpenDatabase(const std::wstring& path);

    CDBDialogState& State() { return m_state; }
    CDBGamesList* GetList() const { return m_list; }
    CRecentsComboBox* GetRecents() const { return m_recents; }

    int m_nSelected = -1;
    // Shows a database error; a message box unless tests replace it.
    std::function<void(const std::wstring& message)> m_showError;

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void ShowState();
    void SaveColumns();
    // Runs a change of database, list or filter and shows the outcome: an
    // error is shown and the list as it is then.
    void Change(const std::function<std::wstring()>& change, bool keepSelection = true);
    void OnOpenFile();
    void OnFilter();
    void OnQuickFilter(int command);
    bool SelectedHeader(CGameHeader& header) const;
    void LayOut();

    CSettingsStore& m_settings;
    CDBDialogState::Opener m_open;
    CDBDialogState m_state;
    CDBGamesList* m_list = nullptr;
    CRecentsComboBox* m_recents = nullptr;
};

} // namespace talvorn
