#include "dialogs/ui/GamesTree.h"

#include "widgets/ui/MessageBox.h"
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace talvorn {

wxDEFINE_EVENT(EVT_GAMES_TREE_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_GAMES_TREE_ACTIVATED, wxCommandEvent);

namespace {

// An item's data: its game and, for groups, the group's index in the model.
class CGameItemData : public wxTreeItemData {
public:
    CGameItemData(int game, int group) : m_game(game), m_group(group) { }
    int m_game;
    int m_group; // -1 for a game under a group
};

} // namespace

CGamesTree::CGamesTree(wxWindow* parent, wxWindowID id, CGameDatabase* database, const wxPoint& position,
                       const wxSize& size)
    : wxTreeCtrl(parent, id, position, size, wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE), m_database(database),
      m_reportError([this](const std::wstring& message) {
          ShowMessageBox(wxString(message), "Talvorn", wxOK | wxICON_EXCLAMATION, this);
      })
{
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        event.Skip();
        Send(EVT_GAMES_TREE_SELECTED, GetItemGame(GetFocusedItem()));
    });
    Bind(wxEVT_LEFT_DCLICK, &CGamesTree::OnDoubleClick, this);
    Fill();
}

void CGamesTree::Fill()
{
    const std::wstring failure = m_model.Fill(m_database);
    wxBusyCursor busy;
    Freeze();
    DeleteAllItems();
    const wxTreeItemId root = AddRoot(wxString());
    const auto& groups = m_model.GetGroups();
    wxTreeItemId first;
    for (size_t index = 0; index < groups.size(); ++index) {
        const CGamesTreeGroup& group = groups[index];
        const wxTreeItemId item =
            AppendItem(root, wxString(group.m_white), -1, -1, new CGameItemData(group.m_game, static_cast<int>(index)));
        for (const CGamesTreeItem& game : group.m_items)
            AppendItem(item, wxString(game.m_black), -1, -1, new CGameItemData(game.m_game, -1));
        if (!first.IsOk()) first = item;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(root, cookie); item.IsOk(); item = GetNextChild(root, cookie))
        if (ItemHasChildren(item)) Expand(item);
    if (first.IsOk()) EnsureVisible(first);
    Thaw();
    Refresh();
    if (!failure.empty() && m_reportError) m_reportError(failure);
}

int CGamesTree::GetItemGame(const wxTreeItemId& item) const
{
    if (!item.IsOk()) return -1;
    const auto* data = dynamic_cast<const CGameItemData*>(GetItemData(item));
    return data != nullptr ? data->m_game : -1;
}

int CGamesTree::GetActivatedGame(const wxTreeItemId& item) const
{
    if (!item.IsOk()) return -1;
    const auto* data = dynamic_cast<const CGameItemData*>(GetItemData(item));
    if (data == nullptr) return -1;
    if (data->m_group < 0) return data->m_game;
    return CGamesTreeModel::GameOfActivatedGroup(m_model.GetGroups().at(static_cast<size_t>(data->m_group)));
}

void CGamesTree::Send(const wxEventType& type, int game)
{
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(game);
    if (GetParent() != nullptr) GetParent()->GetEventHandler()->ProcessEvent(event);
}

void CGamesTree::OnDoubleClick(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // The double tap is ours: the tree would fold or unfold the group.
    if (item.IsOk()) Send(EVT_GAMES_TREE_ACTIVATED, GetActivatedGame(item));
}

} // namespace talvorn
