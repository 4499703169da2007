#pragma once
// The interactive chessboard of the main frame (child 110): shows the current
// position of the attached game with coloured squares and arrows, and turns
// taps and drags into moves for its move sinks. It never changes the game.
//
// Everything is drawn into an off-screen back buffer; paint only copies the
// invalid rectangle. While a piece is dragged the board is not drawn again: a
// one-square buffer keeps the pixels under the piece, and only the old and the
// new square rectangles are invalidated.

#include "core/chess/Game.h"
#include "core/util/SettingsStore.h"
#include "engineplay/BoardPlayState.h"
#include "platform/CmdTarget.h"
#include "platform/CommandTable.h"
#include "platform/ui/ColorRef.h"
#include "views/board/BoardInput.h"
#include "views/board/BoardMarks.h"
#include "views/board/ui/BmpManager.h"
#include "widgets/ui/PaneWindow.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <array>
#include <memory>

namespace talvorn {

class CGameNotifier;

inline constexpr int kBoardWindowId = 110;

// The game controllers reach it as the board play state.
class CBoardWnd : public CPaneWindow,
                  public CCmdTarget,
                  public IBoardPlayState,
                  public CGamePositionListener,
                  public CGameAnnotationListener {
public:
    CBoardWnd(wxWindow* parent, CBmpManager* manager, wxWindowID id = kBoardWindowId,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CBoardWnd() override;

    // Follows the game through its notifier (null: none); the registration
    // is held until the next call or the window's end.
    void FollowGame(CGameNotifier* notifier) override;
    CGame* GetGame() const { return m_game; }
    // Square colours and arrows from the game and the options, drawn anew.
    void UpdateBoard() override;
    // Replaces the arrows by the first min(n, 32); square colours stay.
    void SetArrows(const ChessMove* moves, const COLORREF* colours, int n);
    void FreeBuffers();
    void CreateBuffers(int cx, int cy);

    // "Zeziv:SideToShow", ":ThreatFields", ":ShowArrow", ":ShowLegalMoves",
    // ":SingleClickInput", ":AlwaysQueen".
    void LoadSettings(const CSettingsStore& settings) override;
    void SaveSettings(CSettingsStore& settings) const override;
    // The board's commands (flip, threatened squares, input options).
    CCmdTarget* CommandTarget() override { return this; }
    // Copies the back buffer (only the part the DC's clipping leaves) and
    // fills what lies beyond the board with the window colour.
    void Render(wxDC& dc, const wxSize& size) override;

    // Fields the frame and the game controller set.
    int GetOrientation() const { return m_input.m_orientation; }
    void SetOrientation(int orientation) { m_input.m_orientation = orientation & 1; }
    void SetMayMove(bool white, bool black);
    bool MayMove(int colour) const { return m_input.m_mayMove[colour & 1]; }

    // The board play state of the game controllers.
    bool CanUserMove(int colour) const override { return MayMove(colour); }
    void SetUserMayMove(bool white, bool black) override { SetMayMove(white, black); }
    int GetBottomSide() const override { return m_input.m_orientation; }
    void SetBottomSide(int colour) override { SetOrientation(colour); }
    CBoardMoveSink* GetMoveSink() const override { return m_input.m_legalSink; }
    void SetMoveSink(CBoardMoveSink* sink) override { m_input.m_legalSink = sink; }
    CBoardOptions& Options() { return m_input.m_options; }
    void SetLegalMoveSink(CBoardMoveSink* sink) { m_input.m_legalSink = sink; }
    void SetIllegalMoveSink(CBoardMoveSink* sink) { m_input.m_illegalSink = sink; }
    CBoardMoveSink* GetLegalMoveSink() const { return m_input.m_legalSink; }
    void SetBmpManager(CBmpManager* manager) { m_manager = manager; }
    // Who is asked for the promotion piece (the owner hands it in, e.g. the
    // frame its promotion dialog); without one a promotion is entered only
    // with "Always Queen".
    void SetPromotionPrompt(IPromotionPrompt* prompt) { m_input.m_promotionPrompt = prompt; }

    int GetSquareSize() const { return m_input.m_squareSize; }
    const CBoardInput& Input() const { return m_input; }
    const CBoardMarks& Marks() const { return m_marks; }
    // A copy of the back buffer as drawn now.
    wxBitmap SnapshotBackBuffer();
    // How often the whole board was drawn, and the last rectangle invalidated
    // (for checking what a drag costs).
    int GetRenderCount() const { return m_renderCount; }
    wxRect GetLastInvalidated() const { return m_lastInvalidated; }

    void OnPositionChanged(CGame& game) override;
    void OnAnnotationChanged(CGame& game, CMoveNode& currentMove) override;

private:
    // Draws the board into the back buffer.
    void Render();
    void Invalidate(const wxRect& rect);
    // Saves the back-buffer pixels of the square at (x, y) and draws the
    // dragged piece there, both clipped at the board's top and left edges.
    void DrawDraggedPiece(int x, int y);
    void RestoreUnderDraggedPiece(int x, int y);
    void LiftPickedPiece(int square);
    void ReleasePictures();
    static std::vector<int> SizesOf(const std::vector<CTextureSize>* sizes);
    const CBoardPicture* Pieces() const { return m_piecePicture != nullptr ? m_piecePicture : m_scaledPieces.get(); }
    void BindCommands();

    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxBitmap m_back;
    wxMemoryDC m_backDc;
    PictureHandle m_boardPicture = nullptr;
    PictureHandle m_piecePicture = nullptr;
    // Pieces scaled from the smallest set when none is as small as the squares,
    // or from the largest when none is as large.
    std::unique_ptr<CBoardPicture> m_scaledPieces;
    CGame* m_game = nullptr;
    CBoardInput m_input;
    wxBitmap m_drag;
    wxMemoryDC m_dragDc;
    CBoardMarks m_marks;
    CBmpManager* m_manager = nullptr;
    int m_renderCount = 0;
    wxRect m_lastInvalidated;
};

} // namespace talvorn
