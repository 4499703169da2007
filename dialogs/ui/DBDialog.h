#pragma once
// The database dialog (template 158): the games of one database in a list,
// a combo of the databases opened last ("DBDialog:Recents", four entries), a
// ".." button that opens another database file, the filter (its sheet, its
// switch, clearing and quick filters from the selected game) and the choice
// of a game to load. The caller hands in its database, games list, filter
// and selected game, and Ask() hands back whatever the dialog ends with,
// Cancel included: a database opened in the dialog stays the current one.
// Database errors are shown naming the file and change nothing. The list
// follows what other programs write into the database while it is shown:
// games added show (in a list of all games), a file replaced or rewritten
// shows all its games again.

#include "dialogs/DBDialogState.h"
#include "core/util/SettingsStore.h"
#include "widgets/ui/HeaderDialog.h"

#include "dialogs/ui/ChessDBList.h"

#include <wx/timer.h>

#include <functional>
#include <optional>
#include <string>

namespace talvorn {

class CDatabaseNotifier;

class CRecentsComboBox;

class CDBDialog : public CHeaderDialog, private IGamesListListener {
public:
    using ErrorDisplay = std::function<void(const std::wstring& message)>;

    // `showError` is where database errors go (empty: a message box).
    CDBDialog(wxWindow* parent, CSettingsStore& settings, CGamesDialogState input, CDBDialogState::Opener open,
              CDBDialogState::PositionSource position = {}, ErrorDisplay showError = {},
              const CResourceChain& chain = CResourceChain::Program());
    ~CDBDialog() override;

    // Runs the dialog and, whichever way it ends, hands back into `state` the
    // database, its list as shown last (sorted, after deletions) with its
    // order, the filter and the game chosen or selected last (-1 none); true
    // when a game was chosen with OK.
    bool Ask(CGamesDialogState& state);

    // Opens the file while the dialog runs (a database handed to the
    // program); a failure is shown and keeps what is shown.
    void OpenDatabase(const std::wstring& path);

    // The games list's commands first, then the dialog's.
    bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override;

    const CDBDialogState& State() const { return m_state; }
    CChessDBList* GetList() const { return m_list; }
    CRecentsComboBox* GetRecents() const { return m_recents; }

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void SetDatabase(std::unique_ptr<CGameDatabase> database, std::unique_ptr<CGameIndexList> list,
                     const CHeaderSearchMask& filter, CGamesListOrder order);
    void OnOpenGame(int gameNumber) override;
    std::unique_ptr<CGameIndexList> TakeGameList();
    void ShowState();
    // The list shown goes back to the state, which may replace it.
    void ReturnGameList();
    void SaveColumns();
    // The title strip says how many games the list shows, and when a
    // filter finds none.
    void ShowListedCount(int rows);
    // What another program wrote since the database was read, shown: every
    // few seconds and whenever the dialog comes to the front.
    void FollowOutsideChanges();
    // Runs a change of database, list or filter and shows the outcome: an
    // error is shown and the list as it is then.
    void Change(const std::function<std::wstring()>& change, bool keepSelection = true);
    void OnOpenFile();
    void OnFilter();
    void OnQuickFilter(int command);
    bool SelectedHeader(CGameHeader& header) const;
    void LayOut() override;

    CSettingsStore& m_settings;
    CDBDialogState::Opener m_open;
    CDBDialogState m_state;
    CChessDBList* m_list = nullptr;
    CRecentsComboBox* m_recents = nullptr;
    CDatabaseNotifier* m_notifier = nullptr;
    int m_nSelected = -1;
    ErrorDisplay m_showError;
    std::optional<std::wstring> m_title; // the title strip's own text, once shown
    static constexpr int kFollowMs = 2000;
    wxTimer m_followTimer;
};

} // namespace talvorn
