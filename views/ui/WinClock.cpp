#include "views/ui/WinClock.h"

#include "core/chess/AnnotationList.h"
#include "core/chess/MoveNode.h"
#include "platform/TickClock.h"
#include "views/ClockText.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

namespace talvorn {

namespace {

constexpr int kTimerNumber = 1;

} // namespace

CWinClock::CWinClock(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxWindow(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE), m_timer(this, kTimerNumber)
{
    // The clock state starts where the shown clocks do, so a first move
    // before any game was read books no time.
    m_state.m_remaining[0] = m_state.m_remaining[1] = kStartTime;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CWinClock::OnPaint, this);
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
    SetGame(nullptr);
}

void CWinClock::SetGame(CGame* game)
{
    if (m_game != nullptr) {
        m_game->RemovePathListener(this);
        m_game->RemoveTreeListener(this);
        m_game->RemoveChangeListener(this);
        m_game->RemoveAnnotationListener(this);
        m_game->RemoveResultListener(this);
    }
    m_game = game;
    if (m_game == nullptr) return;
    m_game->AddPathListener(this);
    m_game->AddTreeListener(this);
    m_game->AddChangeListener(this);
    m_game->AddAnnotationListener(this);
    m_game->AddResultListener(this);
}

int CWinClock::GetWhiteIncrement() const
{
    const CTimeControl& control = m_state.m_timeControl;
    if (control.IsEmpty()) return 0;
    const int index = std::clamp(m_state.m_periodIndex, 0, control.GetSize() - 1);
    return control.GetAt(index).increment;
}

void CWinClock::Start()
{
    m_lastTick = GetTickCount();
    m_timer.Start(1000);
    m_running = true;
    if (m_game != nullptr && m_game->Header().m_resultReason != 0) {
        CGameHeader header = m_game->GetHeader();
        header.m_resultReason = 0;
        m_game->SetHeader(header);
    }
}

void CWinClock::Stop()
{
    if (!m_running) return;
    m_timer.Stop();
    m_running = false;
    Refresh(false);
}

void CWinClock::OnTick()
{
    const int side = m_state.m_sideToMove & 1;
    const uint32_t now = GetTickCount();
    const int elapsed = static_cast<int>(now - m_lastTick);
    m_lastTick = now;
    int old = m_displayed[side].load();
    const bool countingDown = !m_state.m_timeControl.IsEmpty();
    int next = countingDown ? old - elapsed : old + elapsed;
    const bool flagFell = next < 0;
    if (flagFell) next = 0;
    // The engine reads the clocks too; a time set meanwhile wins over this tick.
    m_displayed[side].compare_exchange_strong(old, next);
    if (old / 1000 != next / 1000) {
        const wxRect rect = ClockRect(side);
        Refresh(true, &rect);
    }
    if (flagFell && m_game != nullptr) m_game->SetResultAndNotify(side == 0 ? kResultBlackWins : kResultWhiteWins, 1);
}

int CWinClock::MoveMade()
{
    const int side = m_state.m_sideToMove & 1;
    int used = m_displayed[side].load() - m_state.m_remaining[side];
    if (!m_state.m_timeControl.IsEmpty()) used = -used;
    m_state.ApplyMove(used);
    m_displayed[0] = m_state.m_remaining[0];
    m_displayed[1] = m_state.m_remaining[1];
    Refresh(false);
    return used;
}

void CWinClock::ApplyMoveTime(int milliseconds)
{
    m_state.ApplyMove(milliseconds);
    m_displayed[0] = m_state.m_remaining[0];
    m_displayed[1] = m_state.m_remaining[1];
}

void CWinClock::SetFromGame(const CGame* game)
{
    if (game == nullptr) return;
    // The moves played up to the current position, so that going back shows
    // the clocks as they stood there.
    std::vector<const CMoveNode*> played;
    for (int ply = 0; ply < game->GetCurrentPly(); ++ply)
        played.push_back(&game->GetMoveAt(ply));
    m_state.SetFromGame(game->Header(), game->GetStartPosition(), played, -1);
    SetWhiteTime(m_state.m_remaining[0]);
    SetBlackTime(m_state.m_remaining[1]);
    Refresh(false);
}

void CWinClock::OnPathChanged(CGame& game)
{
    Stop();
    SetFromGame(&game);
}

void CWinClock::OnTreeChanged(CGame& game, CMoveNode& currentMove, int, int, bool unchanged)
{
    if (unchanged) {
        // An existing move was only followed: its stored time stays as it is.
        Stop();
        SetFromGame(&game);
        return;
    }
    currentMove.m_annotations.SetMoveTime(MoveMade());
}

void CWinClock::OnGameChanged(CGame&) { Stop(); }

void CWinClock::OnAnnotationChanged(CGame& game, CMoveNode&)
{
    Stop();
    SetFromGame(&game);
}

void CWinClock::OnResultChanged(CGame&) { Stop(); }

std::wstring CWinClock::ClockText(int side) const
{
    const int time = m_displayed[side & 1].load();
    const bool blink = m_running && side == (m_state.m_sideToMove & 1) && ClockColonOff(time);
    return FormatClockTime(time, blink);
}

wxRect CWinClock::ClockRect(int side) const
{
    const wxSize client = GetClientSize();
    const int half = client.x / 2;
    return side == 0 ? wxRect(0, 0, half, client.y) : wxRect(half, 0, client.x - half, client.y);
}

void CWinClock::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void CWinClock::Render(wxDC& dc)
{
    wxFont font = GetFont();
    dc.SetFont(font);
    // Faces much larger than the text (a large desktop window) get larger
    // figures: half the face's height, at most four fifths of its width.
    const wxRect cell = ClockRect(0);
    const wxSize text = dc.GetTextExtent(ClockText(0));
    if (text.x > 0 && text.y > 0) {
        const double grow = std::min(0.5 * cell.height / text.y, 0.8 * cell.width / text.x);
        if (grow > 1.0) {
            font.SetFractionalPointSize(font.GetFractionalPointSize() * grow);
            dc.SetFont(font);
        }
    }
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    for (int side = 0; side < 2; ++side) {
        const wxRect rect = ClockRect(side);
        const wxColour& fill = side == (m_state.m_sideToMove & 1) ? window : face;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(rect);
        dc.SetTextBackground(fill);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        dc.DrawLabel(ClockText(side), rect, wxALIGN_CENTER);
    }
}

} // namespace talvorn
