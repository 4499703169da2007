#pragma once
// The position setup dialog: twelve piece buttons, the editing board, the
// side to move, the castling rights, the en-passant file and the move number,
// with the toolbar's Empty, Reset, Erase, White<->Black, King<->Queen, copy
// and paste. Its template follows the screen's shape (132 square, 131 wider
// than high, 102 otherwise), and when the shape changes the controls move to
// the new template's places. The dialog edits the position it is given and
// answers the accepted one.

#include "views/PosEditorModel.h"
#include "views/PositionClipboard.h"
#include "views/board/ui/BmpManager.h"
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/ModalAnswer.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>

#include <array>

namespace talvorn {

class CPieceButton;
class CPosEditor;
class CSpinEdit;

enum PosEditorControl : int {
    kPosEditorBoard = 1163,
    kFirstPieceButton = 1034, // to 1045: king, queen, rook, bishop, knight, pawn; White, then Black
    kWhiteToMoveBox = 1048,
    kFirstCastlingBox = 1049, // to 1052: "W0-0", "W0-0-0", "B0-0", "B0-0-0"
    kEnPassantCombo = 1053,
    kMoveNumberEdit = 1054,
};

// Templates by the screen's shape.
inline constexpr uint32_t kPosEditorPortrait = 102;
inline constexpr uint32_t kPosEditorLandscape = 131;
inline constexpr uint32_t kPosEditorSquare = 132;

class CPosEditorDialog : public CHeaderDialog {
public:
    // `clipboard` may be null: copy and paste are then disabled.
    CPosEditorDialog(wxWindow* parent, CBmpManager& manager, const PositionSetup& setup,
                     IPositionClipboard* clipboard = nullptr, const CResourceChain& chain = CResourceChain::Program());

    // Runs the dialog; the position after OK, none after Cancel.
    std::optional<PositionSetup> Ask()
    {
        return AskModal(*this, [this] { return m_setup; });
    }
    // The position given, or the one a good OK accepted last.
    const PositionSetup& Setup() const { return m_setup; }

    static uint32_t TemplateForScreen();
    // The piece code of palette button `id`.
    static int PieceOfButton(int id);

    uint32_t GetTemplateId() const { return m_templateId; }
    CPosEditor* GetEditor() const { return m_editor; }
    CPieceButton* GetPieceButton(int id) const;
    const CPosEditorModel& Model() const { return m_model; }
    int GetSelectedPiece() const { return m_model.GetSelectedPiece(); }

    // Resizes the editor to exactly 8 x 8 of its squares.
    void FitEditor();

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void BindCommands();
    void SelectPiece(int piece);
    void OnBoardChanged();
    void SetControls();
    // After a command changed the whole record.
    void UpdateEditor();
    void OnSizeChanged(wxSizeEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    int ToolBarHeight() const;
    // A board reaching the controls under it (or the OK beside its bottom
    // edge) past the screen's bottom becomes lower by what they lack, and
    // they move up by as much.
    void LowerBoardToFit();
    // A screen too narrow for the controls beside the board (turned to
    // landscape): the board gives up width, the controls right of it moving
    // left.
    void NarrowBoardToFit();
    // Controls the toolkit draws wider than the template gave them (check
    // boxes under a shrunk font) push the ones right of them in their row
    // along, not past `rightLimit`; the right edge the controls then reach.
    int SpreadWidenedRows(int rightLimit);
    // A shown control of the template other than the board.
    bool IsPlacedControl(const wxWindow& child) const;

    PositionSetup m_setup;
    CBmpManager& m_manager;
    IPositionClipboard* m_clipboard;
    CPosEditorModel m_model;
    uint32_t m_templateId;
    bool m_ready = false;
    std::array<CPieceButton*, 12> m_pieceButtons{};
    CPosEditor* m_editor = nullptr;
    CSpinEdit* m_moveNumber = nullptr;
};

} // namespace talvorn
