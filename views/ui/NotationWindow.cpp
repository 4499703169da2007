/*
 * Joins a text item control to a notation model and supplies the pictures the model asks for, from
 * resources or drawn on the spot. The model needs the finished pane as its host, so the base class
 * starts without one and receives it in the constructor body; the control then owns it and
 * m_notation only points to it. Menu commands pass through one route that tries the pane's own
 * handlers before the target set from outside. The game is followed through the model, and the
 * destructor ends that link while the model still exists.
 */
#include "views/ui/NotationWindow.h"

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/ResourcesWx.h"
#include "platform/ui/WxPlatform.h"
#include "views/GameNotifier.h"
#include "views/ui/MedalStrip.h"
#include "widgets/SymbolMenu.h"
#include "widgets/ui/ContextMenu.h"

#include <wx/dcmemory.h>

namespace talvorn {
namespace {

constexpr uint32_t kMarksPicture = 230;
constexpr uint32_t kCommentMenu = 166;

} // namespace

CNotationWindow::CNotationWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CTextItemCtrl(parent, id, position, size, DeferModel{})
{
    // The notation is often a narrow column beside the board: a classic scroll
    // bar would take a move's width from it, and its fades repaint only one
    // game's text.
    LetScrollBarsFade(*this);
    // The pane passes itself in three roles, which is why the base was told to defer its model.
    // The raw pointer is taken before the move, because SetModel takes over the ownership.
    auto model = std::make_unique<CNotationModel>(*this, *this, this);
    m_notation = model.get();
    SetModel(std::move(model));
    m_notation->SetLineGap(ScaleY(1));
    m_notation->SetLeftMargin(ScaleX(2));
    // "7.0-0 0-0 8.Qe1", not "7.0-00-08.Qe1".
    m_notation->SetSpaceBetweenItems(true);
    m_notation->SetVariationIndent(ScaleX(4));
    m_diagramMaker = DrawLetterDiagram;
    // CMenuRoute calls m_own without a null test, so it must be set before a command can arrive;
    // m_next may stay null.
    m_menuRoute.m_own = &m_commands;
    // The context menu's updates and choices come to this pane (its owner)
    // and go through the pane's commands, then the frame's route.
    BindCommandRange(*this, m_menuRoute, 1, kLastMappedWxId);
    m_commands.OnCommand(ID_COMMENT, [this](unsigned) { m_notation->EditAnnotations(); });
    m_commands.OnUpdate(ID_COMMENT, [](CCmdUI& ui) { ui.Enable(true); });
    Bind(wxEVT_CONTEXT_MENU, &CNotationWindow::OnContextMenu, this);
    Start();
}

CNotationWindow::~CNotationWindow()
{
    // The game's calls reach the model: they end before it does.
    EndSubscriptions();
    m_notation->SetGame(nullptr);
}

void CNotationWindow::FollowGame(CGameNotifier* notifier) { m_notation->SetGame(notifier); }

std::shared_ptr<const CTextItemImage> CNotationWindow::MarksPicture()
{
    const wxImage image = LoadBitmapResource(CResourceChain::Program(), kMarksPicture);
    // A null picture tells the model there is none, rather than handing it an invalid bitmap.
    if (!image.IsOk()) return nullptr;
    return std::make_shared<CBitmapItemImage>(wxBitmap(image));
}

std::shared_ptr<const CTextItemImage> CNotationWindow::MedalStrip(uint32_t medals)
{
    return std::make_shared<CBitmapItemImage>(CreateMedalBitmap(medals, wxRect(0, 0, ScaleX(18), ScaleY(12))));
}

std::shared_ptr<const CTextItemImage> CNotationWindow::Diagram(const CPosition& position)
{
    // SetDiagramMaker may have stored an empty function, and calling that would throw.
    if (!m_diagramMaker) return nullptr;
    return std::make_shared<CBitmapItemImage>(m_diagramMaker(position, ScaleX(20)));
}

void CNotationWindow::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint point = event.GetPosition();
    // A menu opened from the keyboard carries no position, so it appears at the pane's top left
    // corner.
    if (point == wxDefaultPosition) point = ClientToScreen(wxPoint(0, 0));
    ShowContextMenu(*this, m_menuRoute, CommentMenuItems(), point.x, point.y);
}

std::vector<CMenuItemData> CNotationWindow::CommentMenuItems(const CResourceChain& chain)
{
    std::vector<CMenuItemData> items = LoadContextMenuItems(kCommentMenu, chain);
    AddSymbolMenuItems(items);
    return items;
}

wxBitmap DrawLetterDiagram(const CPosition& position, int squareSize)
{
    // Indexed by the piece kind: 1 is the king's K, 6 the pawn's P, and the blank at 0 stands for
    // no piece.
    static const wchar_t kLetters[] = L" KQNBRP";
    wxBitmap bitmap(8 * squareSize, 8 * squareSize, 24);
    wxMemoryDC dc(bitmap);
    dc.SetPen(*wxTRANSPARENT_PEN);
    wxFont font = *wxSWISS_FONT;
    font.SetPixelSize(wxSize(0, squareSize * 3 / 4));
    dc.SetFont(font);
    for (int file = 0; file < 8; ++file) {
        for (int rank = 0; rank < 8; ++rank) {
            // Rank index 7 is the top row, so White's first rank lies at the bottom.
            const wxRect cell(file * squareSize, (7 - rank) * squareSize, squareSize, squareSize);
            const bool light = (file + rank) % 2 == 1;
            dc.SetBrush(wxBrush(light ? wxColour(240, 217, 181) : wxColour(181, 136, 99)));
            dc.DrawRectangle(cell);
            // Squares count up the files: e4 is file 4, rank 3, so 4 * 8 + 3 = 35. The low three
            // bits are the kind, without the colour.
            const int piece = position.GetPiece(file * 8 + rank);
            const int kind = piece & 7;
            if (kind < kKing || kind > kPawn) continue;
            dc.SetTextForeground((piece & kBlack) ? *wxBLACK : *wxWHITE);
            dc.DrawLabel(wxString(kLetters[kind]), cell, wxALIGN_CENTRE);
        }
    }
    // The bitmap must leave the DC before it is handed on, as a bitmap still selected into a DC
    // can't be used freely elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace talvorn
