#pragma once
// The games of a database as a tree (White names, Black names below) for the
// training selection dialog. The parent hears of the user's choice by
// EVT_GAMES_TREE_SELECTED (int: the selected game, -1 for nothing or a group
// that only groups) and EVT_GAMES_TREE_ACTIVATED on a double tap (int: the
// game; a group that only groups gives its first game). A name wider than
// the tree takes more lines.

#include "dialogs/GamesTreeModel.h"
#include "widgets/ui/WidthMeasure.h"

#include <wx/treectrl.h>

#include <functional>
#include <string>

namespace talvorn {

wxDECLARE_EVENT(EVT_GAMES_TREE_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_GAMES_TREE_ACTIVATED, wxCommandEvent);

class CGamesTree : public wxTreeCtrl {
public:
    // Shows a failure to read the database; the default is a message box.
    using ErrorReporter = std::function<void(const std::wstring& message)>;

    CGamesTree(wxWindow* parent, wxWindowID id, CGameDatabase* database = nullptr,
               const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetDatabase(CGameDatabase* database) { m_database = database; }
    void SetErrorReporter(ErrorReporter reporter) { m_reportError = std::move(reporter); }
    // Rebuilds the tree from the database; a header that can't be read ends
    // the reading, keeps the games read and is reported once.
    void Fill();
    // The game of an item: the game, or -1 for a group that only groups.
    int GetItemGame(const wxTreeItemId& item) const;
    // What a double tap on the item sends.
    int GetActivatedGame(const wxTreeItemId& item) const;
    const CGamesTreeModel& GetModel() const { return m_model; }

private:
    // Each name broken into lines as wide as the room right of its indent
    // in a tree `width` pixels wide, so a narrow screen shows it whole.
    void WrapNames(int width);
    void Send(const wxEventType& type, int game);
    void OnDoubleClick(wxMouseEvent& event);

    CGameDatabase* m_database;
    CGamesTreeModel m_model;
    ErrorReporter m_reportError;
    // The names are broken to the width the tree is drawn at.
    CWidthMeasure m_namesWidth;
};

} // namespace talvorn
