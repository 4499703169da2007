/*
 * Shows the command table as a list and lets the user edit or empty a command's shortcuts. Dialog
 * and list share one model: the handlers change it, and the list then only needs a repaint, since
 * GetCell reads the model anew. The handlers are set in the constructor, before BindControls has
 * made the list, so they test m_list. Saving stores the model in the settings, and Ask collects
 * the accelerators from the same table.
 */
#include "dialogs/ui/HotKeyCustomizeDialog.h"

#include "dialogs/ui/HotKeyEditorDialog.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/ResourcesWx.h"
#include "widgets/ui/ImageToolBar.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/ModalAnswer.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

namespace talvorn {
namespace {

constexpr int kCommandList = 1213;
constexpr int kHeader = 8000;
constexpr uint32_t kToolbarId = 1220;
constexpr uint32_t kToolbarImageId = 1221;
constexpr uint32_t kStringFunction = 1214;
constexpr uint32_t kStringHotkey = 1215;

} // namespace

CHotKeyCommandList::CHotKeyCommandList(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                                       CHotKeyCustomizeModel& model, const CResourceChain& chain)
    : CListCtrlEx(parent, id, nullptr, position, size, true, chain), m_model(model)
{
    // At least 10, so both columns get some width. A list 400 wide starts with 240 and 120;
    // GiveKeysTheRestOfTheWidth later widens the second.
    const int width = std::max(size.x, 10);
    InsertColumn(FindResourceString(chain, kStringFunction).value_or(L""), width * 6 / 10);
    InsertColumn(FindResourceString(chain, kStringHotkey).value_or(L""), width * 3 / 10);
    BuildImageList();
    // Only the number of rows is set here; texts and pictures come through GetCell.
    SetItemCount(static_cast<int>(m_model.GetCount()));
}

CListCell CHotKeyCommandList::GetCell(int row, int column) const
{
    CListCell cell;
    // A row outside the table gives an empty cell instead of an access past its end.
    if (row < 0 || static_cast<size_t>(row) >= m_model.GetCount()) return cell;
    cell.m_text = m_model.Text(static_cast<size_t>(row), column);
    // The indexes run parallel to the table, one entry per command, and only the first column has
    // a picture.
    if (column == 0 && static_cast<size_t>(row) < m_imageIndexes.size()) cell.m_image = m_imageIndexes[row];
    return cell;
}

void CHotKeyCommandList::GiveKeysTheRestOfTheWidth()
{
    const int names = GetColumnWidth(0);
    // Half the name column is the least. With names at 240, a client width of 400 leaves 160 for
    // the keys, while one of 300 would leave 60, so they get 120 and reach past the edge.
    SetColumnWidth(1, std::max(GetClientSize().x - names, names / 2));
}

void CHotKeyCommandList::BuildImageList()
{
    // The system's small icon size; where the desktop names none (GTK says
    // -1), the size of the toolbar pictures.
    wxSize icon(wxSystemSettings::GetMetric(wxSYS_SMALLICON_X), wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y));
    if (icon.x <= 0 || icon.y <= 0) {
        // Holds only if no command has a toolbar picture with a real size; otherwise the first
        // such picture decides.
        icon = wxSize(16, 16);
        for (const CHotKeyCommand& command : m_model.GetTable())
            if (command.m_toolbar != 0 && command.m_image.Width() > 0 && command.m_image.Height() > 0) {
                icon = wxSize(command.m_image.Width(), command.m_image.Height());
                break;
            }
    }
    m_imageList = std::make_unique<wxImageList>(icon.x, icon.y, true);
    m_imageIndexes.clear();
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    // The last strip is kept, so neighbouring commands of one toolbar load it once. Zero matches
    // no strip, as commands without a toolbar are passed over first.
    uint32_t stripId = 0;
    wxBitmap strip;
    wxColour mask = window;
    for (const CHotKeyCommand& command : m_model.GetTable()) {
        if (command.m_toolbar == 0) {
            // Each command must add one entry, even without a picture, or the later rows would
            // show their neighbours' pictures.
            m_imageIndexes.push_back(-1);
            continue;
        }
        if (command.m_toolbar != stripId) {
            stripId = command.m_toolbar;
            // The picture over the window colour, else the plain bitmap on silver.
            strip = LoadImageOverColour(m_chain, stripId, FromWxColour(window));
            mask = window;
            if (!strip.IsOk()) {
                const wxImage plain = LoadBitmapResource(m_chain, stripId);
                strip = plain.IsOk() ? wxBitmap(plain) : wxBitmap();
                // The mask must match the background the strip was drawn on, so it changes
                // together with the way of loading.
                mask = ToWxColour(kSilver);
            }
        }
        const wxRect source(command.m_image.left, command.m_image.top, command.m_image.Width(),
                            command.m_image.Height());
        // GetRight and GetBottom are inclusive: a picture 16 wide at left 48 ends at 63 and still
        // fits a strip 64 wide.
        if (!strip.IsOk() || source.GetRight() >= strip.GetWidth() || source.GetBottom() >= strip.GetHeight()) {
            m_imageIndexes.push_back(-1);
            continue;
        }
        // The picture at the top left of an icon-sized bitmap in the mask colour.
        wxBitmap image(m_imageList->GetSize().x, m_imageList->GetSize().y);
        {
            // The inner block ends the DC before the bitmap goes to the image list, as a bitmap
            // should not be in use by a DC then.
            wxMemoryDC dc(image);
            dc.SetBackground(wxBrush(mask));
            dc.Clear();
            dc.DrawBitmap(strip.GetSubBitmap(source), 0, 0);
        }
        m_imageIndexes.push_back(m_imageList->Add(image, mask));
    }
    // The list control gets a plain pointer; m_imageList remains the owner.
    SetImageList(m_imageList.get());
}

CHotKeyCustomizeDialog::CHotKeyCustomizeDialog(wxWindow* parent, CSettingsStore& settings, const CResourceChain& chain)
    : CHeaderDialog(parent, kTemplateId, L"CUSTOMIZE", chain), m_settings(settings), m_model(settings, chain)
{
    KeepSize(settings, L"Customize");
    // Kept in a member so that SetCommandEditor can replace it. The row is changed only when the
    // editor returns a command.
    m_editCommand = [this](int row) {
        CHotKeyCommandTable& table = m_model.GetTable();
        if (auto edited = CHotKeyEditorDialog(this, table[static_cast<size_t>(row)], &table, m_settings, m_chain).Ask())
            m_model.Replace(row, *edited);
    };
    OnCommand(ID_EDIT_HOTKEYS, [this](unsigned) {
        if (m_list != nullptr && m_list->GetSelection() >= 0) EditCommand(m_list->GetSelection());
    });
    // The same condition as in the command itself: a selection below 0 means that no row is
    // chosen.
    OnUpdate(ID_EDIT_HOTKEYS, [this](CCmdUI& ui) { ui.Enable(m_list != nullptr && m_list->GetSelection() >= 0); });
    OnCommand(ID_REMOVE_HOTKEYS, [this](unsigned) {
        if (m_list == nullptr) return;
        m_model.Remove(m_list->GetSelection());
        m_list->Refresh();
    });
    OnUpdate(ID_REMOVE_HOTKEYS,
             [this](CCmdUI& ui) { ui.Enable(m_list != nullptr && m_model.CanRemove(m_list->GetSelection())); });
    // The event's integer is the activated row; a negative one is ignored.
    Bind(EVT_LIST_EX_ACTIVATED, [this](wxCommandEvent& event) {
        if (event.GetInt() >= 0) EditCommand(event.GetInt());
    });
}

void CHotKeyCustomizeDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    bindings.Bind(kCommandList, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_list = new CHotKeyCommandList(&owner, item.m_id, rect.GetPosition(), rect.GetSize(), m_model, m_chain);
        return m_list;
    });
}

bool CHotKeyCustomizeDialog::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    if (m_list != nullptr) SetLargeFont(*m_list);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(kToolbarId, kToolbarImageId);
    LayOut();
    return true;
}

std::optional<AccelList> CHotKeyCustomizeDialog::Ask()
{
    // The accelerators are collected by a callback, so they reflect the edits made while the
    // dialog ran and not the table as it was at the call.
    return AskModal(*this, [this] { return CollectAccelerators(m_model.GetTable()); });
}

bool CHotKeyCustomizeDialog::DoDataExchange(bool save)
{
    // Only saving has work to do: the list reads the model directly, so there is nothing to load
    // into controls.
    if (save) m_model.Store(m_settings);
    return true;
}

void CHotKeyCustomizeDialog::EditCommand(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_model.GetCount()) return;
    if (m_editCommand) m_editCommand(row);
    // The whole list is repainted because the editor was handed the full table, not just this row.
    if (m_list != nullptr) m_list->Refresh();
}

void CHotKeyCustomizeDialog::LayOut()
{
    const wxSize client = ControlArea().GetClientSize();
    // The header reaches from its own left edge to the area's right edge; -1 leaves the height to
    // wxWidgets.
    if (wxWindow* header = FindWindow(kHeader)) header->SetSize(client.x - header->GetPosition().x, -1);
    if (m_list != nullptr) {
        // Down to the area's bottom, above the OK row.
        const wxPoint at = m_list->GetPosition();
        // The lower limits keep a small window from giving a zero or negative size. With 50 left
        // below the list's top, it still gets ScaleY(96) and runs past the area's bottom.
        m_list->SetSize(std::max(client.x - at.x, 1), std::max(client.y - at.y, ScaleY(96)));
        m_list->GiveKeysTheRestOfTheWidth();
    }
}

} // namespace talvorn
