#include "views/ui/WinClock.h"
#include "widgets/ui/ReadableColour.h"

#include "core/chess/MoveNode.h"
#include "platform/TickClock.h"
#include "views/GameNotifier.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

void CWinClock::FollowGame(CGameNotifier* notifier)
{
    EndSubscriptions(HeldFor::Game);
    m_game = notifier != nullptr ? &notifier->GetGame() : nullptr;
    if (m_game == nullptr) return;
    Hold(notifier->Subscribe(*this), HeldFor::Game);
    // Without a time control the clocks count up from zero.
    SetFromGame(m_game);
}

namespace {

constexpr int kTimerNumber = 1;

} // namespace

CWinClock::CWinClock(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CPaneWindow(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE), m_timer(this, kTimerNumber)
{
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); }, kTimerNumber);
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        Refresh(false);
    });
}

CWinClock::~CWinClock()
{
    Stop();
    EndSubscriptions();
}

void CWinClock::Start()
{
    // The timer first: clearing a result reason notifies the game's
    // listeners, and a stop they ask for must stop the timer too.
    m_timer.Start(1000);
    m_model.Start(GetTickCount(), m_game);
}

void CWinClock::Stop()
{
    if (!m_model.Stop()) return;
    m_timer.Stop();
    Refresh(false);
}

void CWinClock::OnTick()
{
    const CClockModel::Tick tick = m_model.OnTick(GetTickCount(), m_game);
    if (tick.m_secondChanged) {
        const wxRect rect = ClockRect(tick.m_side, GetClientSize());
        Refresh(true, &rect);
    }
}

int CWinClock::MoveMade()
{
    const int used = m_model.MoveMade();
    Refresh(false);
    return used;
}

void CWinClock::ApplyMoveTime(int milliseconds) { m_model.ApplyMoveTime(milliseconds); }

void CWinClock::SetFromGame(const CGame* game)
{
    if (game == nullptr) return;
    m_model.SetFromGame(*game);
    Refresh(false);
}

void CWinClock::OnPathChanged(CGame& game)
{
    if (m_model.OnNavigated(game)) Refresh(false);
}

void CWinClock::OnTreeChanged(CGame& game, CMoveNode& currentMove, int, int, bool unchanged)
{
    // An existing move only followed keeps its stored time.
    if (unchanged) {
        OnPathChanged(game);
        return;
    }
    if (const std::optional<int> used = m_model.OnMoveEntered(game)) currentMove.m_annotations.SetMoveTime(*used);
    Refresh(false);
}

void CWinClock::OnGameChanged(CGame&) { Stop(); }

void CWinClock::OnAnnotationChanged(CGame& game, CMoveNode&)
{
    Stop();
    SetFromGame(&game);
}

void CWinClock::OnResultChanged(CGame&) { Stop(); }

wxRect CWinClock::ClockRect(int side, const wxSize& size)
{
    const int half = size.x / 2;
    return side == 0 ? wxRect(0, 0, half, size.y) : wxRect(half, 0, size.x - half, size.y);
}

void CWinClock::Render(wxDC& dc, const wxSize& size)
{
    wxFont font = GetFont();
    dc.SetFont(font);
    // Faces much larger than the text (a large desktop window) get larger
    // figures: half the face's height, at most four fifths of its width.
    // Faces narrower than the text (the window's smallest size) get smaller
    // ones, so the two times never run into each other.
    const wxRect cell = ClockRect(0, size);
    const wxSize white = dc.GetTextExtent(ClockText(0));
    const wxSize black = dc.GetTextExtent(ClockText(1));
    const wxSize text = white.x >= black.x ? white : black;
    if (text.x > 0 && text.y > 0) {
        const double grow = std::min(0.5 * cell.height / text.y, 0.8 * cell.width / text.x);
        const double fit = std::min(static_cast<double>(cell.height) / text.y, 0.9 * cell.width / text.x);
        const double factor = grow > 1.0 ? grow : std::min(1.0, fit);
        if (factor != 1.0) {
            font.SetFractionalPointSize(std::max(1.0, font.GetFractionalPointSize() * factor));
            dc.SetFont(font);
        }
    }
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    for (int side = 0; side < 2; ++side) {
        const wxRect rect = ClockRect(side, size);
        const wxColour& fill = side == (m_model.State().m_sideToMove & 1) ? window : face;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(rect);
        dc.SetTextBackground(fill);
        dc.SetTextForeground(ReadableOn(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT), fill));
        wxDCClipper clip(dc, rect);
        dc.DrawLabel(ClockText(side), rect, wxALIGN_CENTER);
    }
}

} // namespace talvorn
