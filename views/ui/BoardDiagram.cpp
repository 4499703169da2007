/*
 * Draws a position into a bitmap with the piece set and board chosen in the bitmap manager. The
 * piece set settles the square size and the board is fetched to match it; without usable piece
 * pictures the letter diagram is returned instead. Acquired pictures are held for the drawing and
 * given back before the bitmap is returned.
 */
#include "views/ui/BoardDiagram.h"

#include "core/chess/Position.h"
#include "views/board/ui/BmpManager.h"
#include "views/board/ui/BoardRender.h"
#include "views/ui/NotationWindow.h"

#include <algorithm>

namespace talvorn {
namespace {

// The pointer reaches into the manager's own vector. An index outside it, such as -1, gives null.
std::vector<CTextureSize>* ChosenSizes(std::vector<CTextureSet>& sets, int index)
{
    if (index < 0 || index >= static_cast<int>(sets.size())) return nullptr;
    return &sets[static_cast<size_t>(index)].m_sizes;
}

} // namespace

wxBitmap DrawBoardDiagram(CBmpManager& pictures, const CPosition& position, int squareSize)
{
    std::vector<CTextureSize>* pieceSizes = ChosenSizes(pictures.m_pieces, pictures.m_pieceSet);
    // The check for an empty list also protects the min_element result below, which is
    // dereferenced.
    if (pieceSizes == nullptr || pieceSizes->empty()) return DrawLetterDiagram(position, squareSize);
    // Squares smaller than every piece picture take the smallest pictures.
    int size = squareSize;
    // With pictures of 25 and 40, a square size of 20 becomes 25, while 30 is passed on unchanged.
    if (std::none_of(pieceSizes->begin(), pieceSizes->end(),
                     [&](const CTextureSize& entry) { return entry.m_size <= size; }))
        size =
            std::min_element(pieceSizes->begin(), pieceSizes->end(), [](const CTextureSize& a, const CTextureSize& b) {
                return a.m_size < b.m_size;
            })->m_size;
    PictureHandle pieces = pictures.AcquireTexture(*pieceSizes, size);
    if (pieces == nullptr) return DrawLetterDiagram(position, squareSize);
    // The board follows the pieces' size, so that both fit the same squares.
    int boardSize = size;
    // Stays null when no board picture can be had, so the release below tests for it.
    PictureHandle board = nullptr;
    if (pictures.m_board == -1) {
        board = pictures.AcquirePlainBoard(boardSize);
    } else if (std::vector<CTextureSize>* boardSizes = ChosenSizes(pictures.m_boards, pictures.m_board)) {
        board = pictures.AcquireTexture(*boardSizes, boardSize);
    }
    const wxBitmap diagram = CreateDiagramBitmap(position.m_board, size, nullptr, {}, pieces, board);
    if (board != nullptr) pictures.ReleaseTexture(board);
    pictures.ReleaseTexture(pieces);
    return diagram;
}

} // namespace talvorn
