#pragma once
// A palette button showing one piece of the manager's selected piece set at
// the button's size, with the image button's check frame. Used by the
// position setup and the promotion dialog.

#include "views/board/ui/BmpManager.h"
#include "widgets/ui/ImageButton.h"

#include <memory>

namespace talvorn {

class CPieceButton : public CImageButton {
public:
    CPieceButton(wxWindow* parent, wxWindowID id, CBmpManager* manager, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    ~CPieceButton() override;

    // The piece code (king 1 ... pawn 6, black adds 8) whose cell is shown.
    void SetPiece(int piece);
    int GetPiece() const { return m_piece; }
    // The cell size of the piece picture in use (0 without one).
    int GetCellSize() const { return m_cellSize; }

protected:
    void DrawImage(wxDC& dc) override;

private:
    // Takes the selected piece set at the button's size.
    void AcquirePieces();
    void ReleasePieces();
    const CBoardPicture* Pieces() const { return m_pieces != nullptr ? m_pieces : m_scaledPieces.get(); }

    CBmpManager* m_manager;
    PictureHandle m_pieces = nullptr;
    // The set's smallest pieces drawn smaller, for a button smaller than them.
    std::unique_ptr<CBoardPicture> m_scaledPieces;
    int m_piece = 0;
    int m_cellSize = 0;
};

} // namespace talvorn
