#pragma once
// The editing board of the position setup: the 64 board bytes it edits (not
// owned) drawn into a back buffer of 8 x 8 squares, the square size being an
// eighth of the shorter side (or the smaller size the pictures come in; beyond
// the set's smallest or largest size its pictures are drawn to the squares). A
// tap puts the selected piece on the square, takes it off when it is already
// there, or empties the square with the eraser (piece 0); only that square is
// drawn again. After every change the callback gets the board.

#include "views/board/ui/BmpManager.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include "widgets/ui/DrawnWindow.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace talvorn {

class CPosEditor : public CDrawnWindow {
public:
    using ChangeCallback = std::function<void(uint8_t* board)>;

    CPosEditor(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    ~CPosEditor() override;

    uint8_t* m_board = nullptr;
    int m_selectedPiece = 0;
    CBmpManager* m_manager = nullptr;
    ChangeCallback m_onChange;

    // Draws the whole board anew, repaints and calls the callback.
    void UpdatePosition();
    // A tap at the point of the client area.
    void Tap(int x, int y);
    int GetSquareSize() const { return m_size; }
    // (Re)makes pictures and buffer when the square size changed.
    void LayoutBoard();
    void Render(wxDC& dc, const wxSize& size) override;
    const wxBitmap& BackBuffer() const { return m_buffer; }

private:
    void ReleasePictures();
    void DrawAll();
    void DrawSquare(int square);
    const CBoardPicture* Pieces() const { return m_piecePicture != nullptr ? m_piecePicture : m_scaledPieces.get(); }

    wxBitmap m_buffer;
    wxMemoryDC m_bufferDc;
    PictureHandle m_boardPicture = nullptr;
    PictureHandle m_piecePicture = nullptr;
    // The smallest pieces scaled down, for squares smaller than every set.
    std::unique_ptr<CBoardPicture> m_scaledPieces;
    // The manager the pictures came from.
    CBmpManager* m_pictureManager = nullptr;
    int m_size = 0;
};

} // namespace talvorn
