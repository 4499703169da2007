/*
 * Edits a chess position in a dialog whose board, palette, check boxes and toolbar all work on one
 * CPosEditorModel. Commands change the model and call UpdateEditor; board changes arrive at
 * OnBoardChanged, which lets the model adjust and then refreshes the controls. On OK,
 * DoDataExchange gathers the controls into an entry, and m_setup takes the result only if the
 * model accepts it. The rest fits the layout to the screen: each size change places the controls
 * from the template, shrinks the board where room is short, and then snaps and spreads the rows.
 */
#include "dialogs/ui/PosEditorDialog.h"

#include "widgets/ui/MessageBox.h"
#include "core/chess/SetupProblem.h"
#include "core/util/StringTable.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "views/ui/PieceButton.h"
#include "views/ui/PosEditor.h"
#include "views/ui/RelayoutDialog.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/SpinEdit.h"

#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace talvorn {

namespace {

constexpr uint32_t kPosEditorToolBar = 150;
constexpr uint32_t kPosEditorToolBarImages = 441;

// King, queen, rook, bishop, knight, pawn: the palette's order.
constexpr std::array<int, 6> kPaletteKinds = {kKing, kQueen, kRook, kBishop, kKnight, kPawn};

} // namespace

// m_setup holds the caller's position until OnInitDialog builds the model from it. The template id
// is remembered so that OnSizeChanged can tell when the screen has changed shape.
CPosEditorDialog::CPosEditorDialog(wxWindow* parent, CBmpManager& manager, const PositionSetup& setup,
                                   IPositionClipboard* clipboard, const CResourceChain& chain)
    : CHeaderDialog(parent, TemplateForScreen(), L"POS_EDITOR_DIALOG", chain), m_setup(setup), m_manager(manager),
      m_clipboard(clipboard), m_templateId(TemplateForScreen())
{
    // The board gives up rows where the screen is low: nothing scrolls.
    KeepControlsOnDialog();
    BindCommands();
    Bind(wxEVT_SIZE, &CPosEditorDialog::OnSizeChanged, this);
    Bind(wxEVT_CHECKBOX, &CPosEditorDialog::OnCheckBox, this);
}

// The square test comes first, so the comparison below decides only between the other two shapes;
// equal sides there would give portrait.
uint32_t CPosEditorDialog::TemplateForScreen()
{
    if (IsSquareScreen()) return kPosEditorSquare;
    const CRect screen = talvorn::GetScreenRect();
    return screen.Width() > screen.Height() ? kPosEditorLandscape : kPosEditorPortrait;
}

// Buttons come in pairs, white then black, in the order of kPaletteKinds. Index 5 gives 5 / 2 = 2,
// the rook, and being odd adds kBlack. An id outside the twelve gives 0, the value that also
// stands for erasing.
int CPosEditorDialog::PieceOfButton(int id)
{
    const int index = id - kFirstPieceButton;
    if (index < 0 || index >= 12) return 0;
    return kPaletteKinds[static_cast<size_t>(index / 2)] | ((index & 1) ? kBlack : 0);
}

CPieceButton* CPosEditorDialog::GetPieceButton(int id) const
{
    const int index = id - kFirstPieceButton;
    return index >= 0 && index < 12 ? m_pieceButtons[static_cast<size_t>(index)] : nullptr;
}

void CPosEditorDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    for (int i = 0; i < 12; ++i) {
        bindings.Bind(static_cast<uint16_t>(kFirstPieceButton + i),
                      [this, i](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
                          auto* button =
                              new CPieceButton(&parent, item.m_id, &m_manager, rect.GetPosition(), rect.GetSize());
                          m_pieceButtons[static_cast<size_t>(i)] = button;
                          return button;
                      });
    }
    bindings.Bind(kPosEditorBoard, [this](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        m_editor = new CPosEditor(&parent, item.m_id, rect.GetPosition(), rect.GetSize());
        // The board is handed over only here. Later code changes m_model in place and merely asks
        // the editor to update, so m_model has to remain the same object while the editor lives.
        m_editor->m_manager = &m_manager;
        m_editor->m_board = m_model.Setup().board;
        m_editor->m_onChange = [this](uint8_t*) { OnBoardChanged(); };
        return m_editor;
    });
    bindings.Bind(kMoveNumberEdit, [this](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        m_moveNumber = new CSpinEdit(&parent, item.m_id, wxString(), rect.GetPosition(), rect.GetSize());
        return m_moveNumber;
    });
}

bool CPosEditorDialog::OnInitDialog()
{
    SnapChildWindowsToGrid(ControlArea());
    CHeaderDialog::OnInitDialog();
    // Assigning into the existing member keeps the object whose board the editor was given in
    // BindControls.
    m_model = CPosEditorModel(m_setup);
    for (int i = 0; i < 12; ++i) {
        if (CPieceButton* button = m_pieceButtons[static_cast<size_t>(i)]) {
            button->SetPiece(PieceOfButton(kFirstPieceButton + i));
            button->SetDrawChecked(true);
        }
    }
    CreateToolBar(kPosEditorToolBar, kPosEditorToolBarImages);
    for (int id : {kMoveNumberEdit, kEnPassantCombo})
        if (wxWindow* control = FindWindow(id)) SetLargeFont(*control);
    if (m_moveNumber != nullptr) m_moveNumber->SetRange(kLowestSetupMoveNumber, kHighestSetupMoveNumber);
    // Size events before this point are ignored by OnSizeChanged, as the controls are not yet set
    // up. The calls below do the first fitting instead.
    m_ready = true;
    FitEditor();
    // A row wider than the dialog widens it as far as the screen allows.
    if (const int right = SpreadWidenedRows(DialogClientLimit(*this, wxSize(0, 0)).x); right > GetClientSize().x)
        SetClientSize(right, GetClientSize().y);
    // The spreading leaves the arrows out, so they are put beside their edit once it has its final
    // place.
    if (m_moveNumber != nullptr) m_moveNumber->PlaceSpin();
    // The dialog starts in erase mode, with no palette button checked; UpdateEditor then brings
    // the board and the controls in line with the model.
    SelectPiece(0);
    UpdateEditor();
    return true;
}

// Commands that change the position alter the model first and refresh the editor afterwards. Copy
// and paste need a clipboard, which may be null, so both the handlers and the enabling test for
// it.
void CPosEditorDialog::BindCommands()
{
    OnCommandRange(kFirstPieceButton, kFirstPieceButton + 11,
                   [this](unsigned id) { SelectPiece(PieceOfButton(static_cast<int>(id))); });
    OnCommand(ID_ERASE_PIECE, [this](unsigned) { SelectPiece(0); });
    OnUpdate(ID_ERASE_PIECE, [this](CCmdUI& ui) { ui.SetCheck(m_model.GetSelectedPiece() == 0 ? 1 : 0); });
    OnCommand(ID_EMPTY_BOARD, [this](unsigned) {
        m_model.Empty();
        UpdateEditor();
    });
    OnCommand(ID_RESET, [this](unsigned) {
        m_model.Reset();
        UpdateEditor();
    });
    OnCommand(ID_SWAP_COLOURS, [this](unsigned) {
        m_model.SwapColours();
        UpdateEditor();
    });
    OnCommand(ID_SWAP_KING_QUEEN, [this](unsigned) {
        m_model.MirrorFiles();
        UpdateEditor();
    });
    OnCommand(ID_COPY_POSITION, [this](unsigned) {
        if (m_clipboard != nullptr) m_model.Copy(*m_clipboard);
    });
    OnUpdate(ID_COPY_POSITION, [this](CCmdUI& ui) { ui.Enable(m_clipboard != nullptr); });
    OnCommand(ID_PASTE_POSITION, [this](unsigned) {
        if (m_clipboard == nullptr) return;
        // The position is delivered to a callback, so the refresh belongs inside it and not after
        // the call. The optional is passed on unopened, which leaves the case of no position to
        // the model.
        m_clipboard->PastePosition([this](std::optional<CPosition> pasted) {
            m_model.Paste(pasted);
            UpdateEditor();
        });
    });
    OnUpdate(ID_PASTE_POSITION,
             [this](CCmdUI& ui) { ui.Enable(m_clipboard != nullptr && m_clipboard->HasPosition()); });
}

// Keeps the model, the editor and the palette on the same piece. Checking by comparison also
// clears the button chosen before, and 0 matches no palette piece. The toolbar is refreshed
// because its erase button shows whether the piece is 0.
void CPosEditorDialog::SelectPiece(int piece)
{
    m_model.SelectPiece(piece);
    if (m_editor != nullptr) m_editor->m_selectedPiece = piece;
    for (CPieceButton* button : m_pieceButtons)
        if (button != nullptr) button->SetCheck(button->GetPiece() == piece ? 1 : 0);
    UpdateToolBarCmdUI();
}

// Without an editor nothing would call m_onChange, so the model and the controls are brought up to
// date directly.
void CPosEditorDialog::UpdateEditor()
{
    if (m_editor != nullptr)
        m_editor->UpdatePosition();
    else
        OnBoardChanged();
}

void CPosEditorDialog::OnBoardChanged()
{
    // The model goes first, because SetControls shows the castling rights and en passant items it
    // works out.
    m_model.OnBoardChanged();
    SetControls();
}

// Copies the model to the controls, and is safe to call from their own handlers: setting a check
// box from code sends no wxEVT_CHECKBOX, and ChangeValue sends no text event. The en passant list
// is emptied and rebuilt each time, so its selection must be set after the items are added.
void CPosEditorDialog::SetControls()
{
    const PositionSetup& setup = m_model.Setup();
    for (int i = 0; i < 4; ++i) {
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(kFirstCastlingBox + i))) {
            const int right = kCastlingBoxRights[static_cast<size_t>(i)];
            box->SetValue((setup.castling & right) != 0);
            // A box can be used only where the model allows that right on the current board.
            box->Enable((m_model.GetCastlingEnabled() & right) != 0);
        }
    }
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(kWhiteToMoveBox))) box->SetValue(setup.sideToMove == 0);
    if (auto* combo = dynamic_cast<wxComboBox*>(FindWindow(kEnPassantCombo))) {
        combo->Clear();
        for (const std::wstring& item : m_model.GetEnPassantItems())
            combo->Append(wxString(item));
        combo->SetSelection(m_model.GetEnPassantSelection());
    }
    if (m_moveNumber != nullptr) m_moveNumber->ChangeValue(wxString::Format("%d", setup.moveNumber));
}

void CPosEditorDialog::OnCheckBox(wxCommandEvent& event)
{
    const int id = event.GetId();
    // A change of side refreshes all controls from the model. A castling box already shows its new
    // state, so only the model is told. Other check boxes are left to their own handlers.
    if (id == kWhiteToMoveBox) {
        m_model.SetWhiteToMove(event.IsChecked());
        SetControls();
    } else if (id >= kFirstCastlingBox && id < kFirstCastlingBox + 4) {
        m_model.SetCastlingRight(kCastlingBoxRights[static_cast<size_t>(id - kFirstCastlingBox)], event.IsChecked());
    } else {
        event.Skip();
    }
}

bool CPosEditorDialog::DoDataExchange(bool save)
{
    if (!save) {
        SetControls();
        return true;
    }
    // The entry is built from what the controls show, not from the model. A missing or hidden move
    // number leaves its text as the entry was created, and likewise a missing combo leaves the en
    // passant text alone.
    CPosEditorEntry entry;
    for (int i = 0; i < 4; ++i)
        if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(kFirstCastlingBox + i)); box && box->GetValue())
            entry.castling |= kCastlingBoxRights[static_cast<size_t>(i)];
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(kWhiteToMoveBox))) entry.whiteToMove = box->GetValue();
    if (auto* combo = dynamic_cast<wxComboBox*>(FindWindow(kEnPassantCombo)))
        entry.enPassantText = combo->GetValue().ToStdWstring();
    if (m_moveNumber != nullptr && m_moveNumber->IsShown())
        entry.moveNumberText = m_moveNumber->GetValue().ToStdWstring();
    // Returning false refuses OK and keeps the dialog open after the message. m_setup changes only
    // on acceptance, so a refused entry leaves the previous setup in place.
    switch (m_model.Accept(entry)) {
    case PosEditorVerdict::Accepted: m_setup = m_model.Setup(); return true;
    case PosEditorVerdict::IllegalPosition:
        ShowMessageBox(
            wxString(IllegalPositionMessage(m_model.GetProblem(), LoadResourceString(kStringIllegalPosition))),
            GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        return false;
    case PosEditorVerdict::MoveNumberOutOfRange: {
        wchar_t text[160];
        std::swprintf(text, std::size(text), LoadResourceString(kStringMoveNumberRange).c_str(), kLowestSetupMoveNumber,
                      kHighestSetupMoveNumber);
        ShowMessageBox(wxString(text), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        if (m_moveNumber != nullptr) m_moveNumber->SetFocus();
        return false;
    }
    }
    return false;
}

// Trims the editor to exactly eight squares a side: squares of 47 pixels give a client area of 376
// by 376. LayoutBoard has to run first because it settles the square size, and comparing first
// avoids a resize that would change nothing.
void CPosEditorDialog::FitEditor()
{
    if (m_editor == nullptr) return;
    m_editor->LayoutBoard();
    const int extent = 8 * m_editor->GetSquareSize();
    if (m_editor->GetClientSize() != wxSize(extent, extent)) m_editor->SetClientSize(extent, extent);
}

// Measures how far the rightmost visible control passes the client edge and takes that from the
// board's width. With a right edge of 520, a client width of 480 and a board 400 wide, it gives up
// min(40, 400 - 96) = 40 pixels. GetRight() is the last pixel inside, hence the + 1.
void CPosEditorDialog::NarrowBoardToFit()
{
    if (m_editor == nullptr) return;
    const wxRect board = m_editor->GetRect();
    int right = 0;
    for (const wxWindow* child : GetChildren())
        if (child->IsShown() && !child->IsTopLevel()) right = std::max(right, child->GetRect().GetRight() + 1);
    // Squares of 12 pixels at the least.
    const int narrower = std::min(right - GetClientSize().x, board.width - 8 * 12);
    if (narrower <= 0) return;
    // The controls right of the board move left by what it gives up.
    for (wxWindow* child : GetChildren())
        if (child != m_editor && !child->IsTopLevel() && child->GetPosition().x >= board.GetRight())
            child->Move(child->GetPosition() - wxPoint(narrower, 0));
    m_editor->SetSize(board.x, board.y, board.width - narrower, board.height);
}

// Does for the height what NarrowBoardToFit does for the width. With a lowest edge of 600, a
// margin of 4, a client height of 560 and a board 400 high, the board gives up min(44, 304) = 44
// pixels. A control that ends above the board's new bottom stays where it is.
void CPosEditorDialog::LowerBoardToFit()
{
    if (m_editor == nullptr) return;
    const wxRect board = m_editor->GetRect();
    int bottom = board.GetBottom() + 1;
    for (const wxWindow* child : GetChildren())
        if (IsPlacedControl(*child)) bottom = std::max(bottom, child->GetRect().GetBottom() + 1);
    // The lowest row keeps a margin to the dialog's edge; squares of 12
    // pixels at the least (the pieces are drawn smaller than their pictures).
    const int lower = std::min(bottom + ScaleY(4) - GetClientSize().y, board.height - 8 * 12);
    if (lower <= 0) return;
    // The controls reaching below the lowered board (the rows under it, the
    // OK beside its bottom edge) move up by what it gives up.
    const int newBottom = board.GetBottom() - lower;
    for (wxWindow* child : GetChildren())
        if (IsPlacedControl(*child) && child->GetRect().GetBottom() > newBottom)
            child->Move(child->GetPosition() - wxPoint(0, lower));
    m_editor->SetSize(board.x, board.y, board.width, board.height - lower);
}

// Picks the controls that the row fitting may move. The board is left out because it is resized
// instead, and hidden controls because they take no room.
bool CPosEditorDialog::IsPlacedControl(const wxWindow& child) const
{
    // The move number's arrows follow their edit (PlaceSpin).
    const wxWindow* arrows = m_moveNumber != nullptr ? m_moveNumber->GetSpin() : nullptr;
    return &child != m_editor && &child != arrows && child.IsShown() && !child.IsTopLevel();
}

// Pushes overlapping controls in a row apart to the right and returns the right edge of the placed
// controls, or 0 if there are none. A control at x 100, 50 wide, behind one ending at pixel 109
// moves to 109 + 1 + 2 = 112 at a gap of 2, and the edge becomes 162. Under a limit of 150 it
// stays at 100, since nothing is ever moved left, and the overlap remains.
int CPosEditorDialog::SpreadWidenedRows(int rightLimit)
{
    std::vector<wxWindow*> controls;
    for (wxWindow* child : GetChildren())
        if (IsPlacedControl(*child)) controls.push_back(child);
    // Going from left to right means that each control is compared with neighbours already in
    // their final place, so one push carries on along the row.
    std::sort(controls.begin(), controls.end(),
              [](const wxWindow* a, const wxWindow* b) { return a->GetPosition().x < b->GetPosition().x; });
    int right = 0;
    for (size_t at = 0; at < controls.size(); ++at) {
        wxWindow& control = *controls[at];
        for (size_t before = 0; before < at; ++before) {
            const wxRect left = controls[before]->GetRect();
            const wxRect rect = control.GetRect();
            // Controls share a row when their heights overlap by more than a single pixel line, so
            // rows that merely touch are not pushed apart.
            const bool sameRow = left.y < rect.GetBottom() && rect.y < left.GetBottom();
            if (sameRow && left.x < rect.x && left.GetRight() >= rect.x)
                control.Move(std::max(rect.x, std::min(left.GetRight() + 1 + ScaleX(2), rightLimit - rect.width)),
                             rect.y);
        }
        right = std::max(right, control.GetRect().GetRight() + 1);
    }
    return right;
}

// Gives 0 for a missing or hidden toolbar, so callers can add it as an offset without a test.
int CPosEditorDialog::ToolBarHeight() const
{
    return GetToolBar() != nullptr && GetToolBar()->IsShown() ? GetToolBar()->GetSize().y : 0;
}

void CPosEditorDialog::OnSizeChanged(wxSizeEvent& event)
{
    event.Skip();
    if (!m_ready) return;
    // The new shape is stored at once. The size event raised by the deferred resize below then
    // finds the same shape and does not queue another resize.
    const uint32_t shape = TemplateForScreen();
    const bool turned = shape != m_templateId;
    m_templateId = shape;
    // The template's units shrink to the screen's width; on a screen too low
    // for it the board gives up the rows (below).
    const wxSize limit(DialogClientLimit(*this, wxSize(0, 0)).x, wxDefaultCoord);
    // A template that does not fit is only reported; the fitting below still runs on the controls
    // as they stand.
    if (!RelayoutDialog(m_chain, *this, m_templateId, ToolBarHeight(), limit))
        std::fprintf(stderr, "talvorn: dialog template %u does not fit the position setup\n", m_templateId);
    // The board gives up its room (to rows the toolkit draws wider, too)
    // before the grid is applied: snapping clips each control to the
    // dialog, and a row still placed below its bottom would be left without
    // a size.
    SpreadWidenedRows(std::numeric_limits<int>::max());
    NarrowBoardToFit();
    LowerBoardToFit();
    SnapChildWindowsToGrid(ControlArea());
    FitEditor();
    SpreadWidenedRows(GetClientSize().x);
    if (m_moveNumber != nullptr) m_moveNumber->PlaceSpin();
    if (turned) {
        // The dialog takes the new template's size (it triggers another,
        // quiet, re-placement).
        CallAfter([this] {
            // The template's size is in dialog units and does not include the toolbar, so the
            // toolbar's height is added after the conversion to pixels. If the template cannot be
            // loaded, the dialog keeps its size.
            if (const auto shaped = LoadDialogTemplate(m_chain, m_templateId)) {
                const wxSize client = DialogUnitsToPixels(*this, shaped->m_rect).GetSize();
                SetClientSize(client.x, client.y + ToolBarHeight());
            }
        });
    }
}

} // namespace talvorn
