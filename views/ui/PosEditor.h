#pragma once
// The editing board of the position setup: the 64 board bytes it edits (not
// owned) drawn into a back buffer of 8 x 8 squares, the square size being an
// eighth of the shorter side (or the smaller size the pictures come in; beyond
// the set's smallest or largest size its pictures are drawn to the squares). A
// tap puts the selected piece on the square, takes it off when it is already
// there, or empties the square with the eraser (piece 0); only that square is
// drawn again. The keys reach every square: while the board has the focus a
// marked square shows where they act, the arrows move it, Space does there
// what a tap does and Delete or Backspace empties it. After every change the
// callback gets the board.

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
    // A tap at the point of the client area; the square becomes the marked one.
    void Tap(int x, int y);
    // The square the keys act on (file * 8 + rank, a1 = 0).
    int GetMarkedSquare() const { return m_marked; }
    int GetSquareSize() const { return m_size; }
    // (Re)makes pictures and buffer when the square size changed.
    void LayoutBoard();
    void Render(wxDC& dc, const wxSize& size) override;
    const wxBitmap& BackBuffer() const { return m_buffer; }

private:
    void OnKeyDown(wxKeyEvent& event);
    // Puts the piece (0: none) on the square and draws the square again.
    void PutOnSquare(int square, uint8_t piece);
    wxRect SquareRect(int square) const;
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
    int m_marked = 0;
};

} // namespace talvorn
