#include "dialogs/ui/GamesTree.h"

#include "platform/ScreenMetrics.h"
#include "widgets/ui/MessageBox.h"
#include "widgets/ui/TextWrapWx.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <vector>

namespace talvorn {

wxDEFINE_EVENT(EVT_GAMES_TREE_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_GAMES_TREE_ACTIVATED, wxCommandEvent);

namespace {

// An item's data: its game and, for groups, the group's index in the model;
// its whole name, which the item shows broken to the tree's width.
class CGameItemData : public wxTreeItemData {
public:
    CGameItemData(int game, int group, std::wstring name) : m_game(game), m_group(group), m_name(std::move(name)) { }
    int m_game;
    int m_group; // -1 for a game under a group
    std::wstring m_name;
};

} // namespace

CGamesTree::CGamesTree(wxWindow* parent, wxWindowID id, CGameDatabase* database, const wxPoint& position,
                       const wxSize& size)
    : wxTreeCtrl(parent, id, position, size,
                 wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE | wxTR_HAS_VARIABLE_ROW_HEIGHT),
      m_database(database), m_reportError([this](const std::wstring& message) {
          ShowMessageBox(wxString(message), "Talvorn", wxOK | wxICON_EXCLAMATION, this);
      }),
      m_namesWidth(*this, [this](int width) { WrapNames(width); })
{
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        event.Skip();
        Send(EVT_GAMES_TREE_SELECTED, GetItemGame(GetFocusedItem()));
    });
    Bind(wxEVT_LEFT_DCLICK, &CGamesTree::OnDoubleClick, this);
    Fill();
}

void CGamesTree::WrapNames(int width)
{
    const std::vector<wxTreeItemId> items = [this] {
        std::vector<wxTreeItemId> all;
        wxTreeItemIdValue groups, games;
        const wxTreeItemId root = GetRootItem();
        if (!root.IsOk()) return all;
        for (wxTreeItemId group = GetFirstChild(root, groups); group.IsOk(); group = GetNextChild(root, groups)) {
            all.push_back(group);
            for (wxTreeItemId game = GetFirstChild(group, games); game.IsOk(); game = GetNextChild(group, games))
                all.push_back(game);
        }
        return all;
    }();
    bool rowsChanged = false;
    for (const wxTreeItemId& item : items) {
        const auto* data = dynamic_cast<const CGameItemData*>(GetItemData(item));
        wxRect text;
        if (data == nullptr || !GetBoundingRect(item, text, true)) continue;
        // A name longer than the room right of its indent takes more lines.
        // A tree with no room there (the few pixels a new window passes
        // through) shows nothing of it: the name is left as it was, not
        // broken after every letter.
        const int left = CalcUnscrolledPosition(text.GetPosition()).x;
        const int room = width - left - ScaleX(4);
        if (room <= 0) continue;
        const wxString wrapped = WrapTextToWidth(wxString(data->m_name), *this, room);
        if (GetItemText(item) == wrapped) continue;
        SetItemText(item, wrapped);
        rowsChanged = true;
    }
    if (!rowsChanged) return;
    // A name on more or fewer lines moves the rows below it. wx's tree on
    // this toolkit (its generic one) redraws only the row whose text
    // changed: marked dirty, it places its rows and sets its scroll range
    // anew when it is next idle, and it is drawn whole.
    m_dirty = true;
    Refresh();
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
        const wxTreeItemId item = AppendItem(root, wxString(group.m_white), -1, -1,
                                             new CGameItemData(group.m_game, static_cast<int>(index), group.m_white));
        for (const CGamesTreeItem& game : group.m_items)
            AppendItem(item, wxString(game.m_black), -1, -1, new CGameItemData(game.m_game, -1, game.m_black));
        if (!first.IsOk()) first = item;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(root, cookie); item.IsOk(); item = GetNextChild(root, cookie))
        if (ItemHasChildren(item)) Expand(item);
    if (first.IsOk()) EnsureVisible(first);
    Thaw();
    m_namesWidth.MeasureAgain();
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
