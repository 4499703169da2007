/*
 * Lets the user pick pieces, board, sounds and square colours, with a live preview. DoDataExchange
 * moves the choices between the controls and the working settings, while the preview is fed
 * directly from the combo boxes. The square colours take another path: they live in the bitmap
 * manager, which the page shares with the preview, so ChooseColour changes them there at once and
 * saving copies them from there into the settings. Most methods tolerate a missing control or
 * manager and then do less.
 */
#include "dialogs/ui/BoardSettingsPage.h"

#include "dialogs/ui/ColorDialogEx.h"
#include "dialogs/ui/SettingsPageHelpers.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/ComboHelpers.h"
#include "widgets/ui/LayoutHelpers.h"
#include "platform/CommandTable.h"
#include "views/board/ui/BmpManager.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/CommandIds.h"
#include "views/ui/DesignDemoWnd.h"
#include "widgets/ui/ImageToolBar.h"
#include "core/util/SettingKeys.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

namespace {

enum : int { kSoundBox = 1151, kArrowBox = 1152, kPiecesCombo = 1150, kBoardCombo = 1154, kPreview = 130 };

// The position in the result is the manager's own index, so names must not be skipped or sorted
// here. Without a manager the list is empty.
std::vector<std::wstring> Names(const CBmpManager* manager, bool boards)
{
    std::vector<std::wstring> names;
    if (manager == nullptr) return names;
    const size_t count = boards ? manager->m_boards.size() : manager->m_pieces.size();
    for (size_t i = 0; i < count; ++i)
        names.push_back(boards ? manager->GetBoardName(static_cast<int>(i))
                               : manager->GetPiecesName(static_cast<int>(i)));
    return names;
}

// A button picture of a square in the colour, framed so a colour like the
// button face still shows its edge.
wxBitmap ColourSwatch(wxSize size, COLORREF colour)
{
    wxBitmap swatch(size.GetWidth(), size.GetHeight(), 24);
    wxMemoryDC dc(swatch);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    // The frame is an eighth of the width but at least one pixel: a button 16 wide gets an inset
    // of 2 and a square 12 wide.
    const int inset = std::max(1, size.GetWidth() / 8);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
    dc.SetBrush(wxBrush(ToWxColour(colour)));
    dc.DrawRectangle(inset, inset, size.GetWidth() - 2 * inset, size.GetHeight() - 2 * inset);
    // The bitmap has to be released from the device context before others may use it.
    dc.SelectObject(wxNullBitmap);
    return swatch;
}

} // namespace

CBoardSettingsPage::CBoardSettingsPage(CPropertySheetEx& sheet, CSettingsPageContext& context)
    : CSheetPropertyPage(sheet, kTemplateId, L"BOARD_SETTINGS_PAGE", context.m_chain), m_context(context)
{
    OnCommand(ID_DARK_SQUARE_COLOUR, [this](unsigned) { ChooseColour(true); });
    OnCommand(ID_LIGHT_SQUARE_COLOUR, [this](unsigned) { ChooseColour(false); });
    // The colour commands are enabled only while the plain board is chosen, since the colours
    // apply to no other choice on this page.
    OnUpdate(ID_DARK_SQUARE_COLOUR, [this](CCmdUI& ui) { ui.Enable(PlainColoursChosen()); });
    OnUpdate(ID_LIGHT_SQUARE_COLOUR, [this](CCmdUI& ui) { ui.Enable(PlainColoursChosen()); });
    // Combo box events travel up to the parent window, so this one handler serves both lists.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ShowInPreview(); });
}

wxComboBox* CBoardSettingsPage::PiecesCombo() const { return dynamic_cast<wxComboBox*>(FindWindow(kPiecesCombo)); }

wxComboBox* CBoardSettingsPage::BoardCombo() const { return dynamic_cast<wxComboBox*>(FindWindow(kBoardCombo)); }

CDesignDemoWnd* CBoardSettingsPage::Preview() const { return dynamic_cast<CDesignDemoWnd*>(FindWindow(kPreview)); }

// The selection is checked first, because without one there is no item whose data could be
// compared.
bool CBoardSettingsPage::PlainColoursChosen() const
{
    const wxComboBox* boards = BoardCombo();
    return boards != nullptr && boards->GetSelection() != wxNOT_FOUND &&
        GetComboSelectedData(*boards) == kPlainColoursBoard;
}

void CBoardSettingsPage::BindControls(CControlBindings& bindings)
{
    CSheetPropertyPage::BindControls(bindings);
    bindings.Bind(kPreview, [this](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        auto* preview = new CDesignDemoWnd(&parent, item.m_id, rect.GetPosition(), rect.GetSize());
        // The preview draws from the same manager that ChooseColour changes, so a repaint is
        // enough to show new colours.
        preview->m_manager = m_context.m_manager;
        return preview;
    });
}

bool CBoardSettingsPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    if (wxComboBox* pieces = PiecesCombo()) SetLargeFont(*pieces);
    if (wxComboBox* boards = BoardCombo()) SetLargeFont(*boards);
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(298, 447);
    // The swatches replace pictures on existing buttons, so the toolbar must be created first.
    ShowChosenColours();
    LayOut();
    return true;
}

void CBoardSettingsPage::ShowChosenColours()
{
    CImageToolBar* toolbar = GetToolBar();
    const CBmpManager* manager = m_context.m_manager;
    if (toolbar == nullptr || manager == nullptr) return;
    wxSize size = toolbar->ImageSize();
    // A toolbar that reports no image size still needs swatches with a real extent, so its general
    // bitmap size is used instead.
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) size = toolbar->GetToolBitmapSize();
    for (const auto& [command, colour] : {std::pair{ID_DARK_SQUARE_COLOUR, manager->m_darkColour},
                                          std::pair{ID_LIGHT_SQUARE_COLOUR, manager->m_lightColour}}) {
        const int id = WxIdFromCommand(command);
        // The command may be absent from the toolbar; only buttons that exist get a swatch.
        if (toolbar->FindById(id) != nullptr) toolbar->SetToolNormalBitmap(id, ColourSwatch(size, colour));
    }
}

// Saving reads the controls into the working settings, and loading does the reverse. If either
// combo box is missing, nothing is exchanged and the call still succeeds.
bool CBoardSettingsPage::DoDataExchange(bool save)
{
    wxComboBox* pieces = PiecesCombo();
    wxComboBox* boards = BoardCombo();
    if (pieces == nullptr || boards == nullptr) return true;
    CSettingsStore& working = m_context.m_working;
    CBmpManager* manager = m_context.m_manager;
    CBoardSettings settings;
    if (save) {
        settings.m_sound = IsChecked(*this, kSoundBox);
        settings.m_showArrow = IsChecked(*this, kArrowBox);
        settings.m_pieces = static_cast<int>(GetComboSelectedData(*pieces));
        settings.m_board = static_cast<int>(GetComboSelectedData(*boards));
        // The manager holds the colours last chosen on this page. Without one, the stored colours
        // are read back, so that saving does not replace them with defaults.
        if (manager != nullptr) {
            settings.m_darkColour = manager->m_darkColour;
            settings.m_lightColour = manager->m_lightColour;
        } else {
            settings.m_darkColour = static_cast<uint32_t>(working.GetInt(kDarkSquareColourKey, 0));
            settings.m_lightColour = static_cast<uint32_t>(working.GetInt(kLightSquareColourKey, 0));
        }
        settings.Save(working);
        return true;
    }
    // The lists are filled on the first load only; later loads just select again, so items are not
    // added twice.
    if (!m_listsFilled) {
        m_listsFilled = true;
        m_pieceItems = PieceSetItems(Names(manager, false));
        m_boardItems = BoardItems(Names(manager, true));
        FillCombo(*pieces, m_pieceItems);
        FillCombo(*boards, m_boardItems);
    }
    settings.Load(working);
    SetChecked(*this, kSoundBox, settings.m_sound);
    SetChecked(*this, kArrowBox, settings.m_showArrow);
    // Selection goes by item data, not by position, so it needs the items filled in above.
    SelectComboData(*pieces, m_pieceItems, settings.m_pieces);
    SelectComboData(*boards, m_boardItems, settings.m_board);
    // Changing a wx combo box from code sends no wxEVT_COMBOBOX, so the preview must be updated by
    // hand.
    ShowInPreview();
    return true;
}

// Passes the current choices to the preview without touching the settings. A list with no
// selection passes -2, which keeps that case apart from the data of a real item.
void CBoardSettingsPage::ShowInPreview()
{
    CDesignDemoWnd* preview = Preview();
    if (preview == nullptr) return;
    if (const wxComboBox* pieces = PiecesCombo())
        preview->m_pieceSet =
            pieces->GetSelection() == wxNOT_FOUND ? -2 : static_cast<int>(GetComboSelectedData(*pieces));
    if (const wxComboBox* boards = BoardCombo())
        preview->m_board = boards->GetSelection() == wxNOT_FOUND ? -2 : static_cast<int>(GetComboSelectedData(*boards));
    preview->Refresh(false);
}

void CBoardSettingsPage::ChooseColour(bool dark)
{
    CBmpManager* manager = m_context.m_manager;
    if (manager == nullptr) return;
    // A reference into the manager, so the assignment below changes the colour that the boards are
    // drawn with.
    COLORREF& current = dark ? manager->m_darkColour : manager->m_lightColour;
    // The dialog works on a copy, so leaving it without a choice changes nothing.
    uint32_t colour = current;
    if (!ChooseSquareColour(this, colour, *m_context.m_program, m_context.m_working)) return;
    if (colour != current) {
        current = colour;
        // The plain boards are redrawn before the preview is refreshed below; otherwise it would
        // paint the old colours.
        manager->RedrawPlainBoards();
        ShowChosenColours();
    }
    if (CDesignDemoWnd* preview = Preview()) preview->Refresh(false);
}

void CBoardSettingsPage::LayOut()
{
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    if (wxComboBox* pieces = PiecesCombo()) StretchToParentRightWithMargin(*pieces);
    if (wxComboBox* boards = BoardCombo()) StretchToParentRightWithMargin(*boards);
    if (CDesignDemoWnd* preview = Preview()) CenterHorizontallyInParent(*preview);
}

} // namespace talvorn
