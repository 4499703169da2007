#include "views/ui/GameHeaderStatic.h"

#include "platform/ui/CommandIds.h"
#include "views/GameHeaderText.h"
#include "views/GameNotifier.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

namespace talvorn {

void CGameHeaderStatic::FollowGame(CGameNotifier* notifier)
{
    EndSubscriptions(HeldFor::Game);
    m_game = notifier != nullptr ? &notifier->GetGame() : nullptr;
    if (m_game != nullptr) Hold(notifier->Subscribe(*this), HeldFor::Game);
    UpdateText();
}

namespace {

constexpr int kMargin = 2;

} // namespace

CGameHeaderStatic::CGameHeaderStatic(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CStaticEx(parent, wxString(), 0, position, size, 0, id)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        FitHeight();
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
        event.Skip();
        if (wxWindow* parent = GetParent()) {
            wxCommandEvent command(wxEVT_MENU, WxIdFromCommand(ID_GAME_DATA));
            command.SetEventObject(this);
            parent->GetEventHandler()->ProcessEvent(command);
        }
    });
    UpdateText();
}

CGameHeaderStatic::~CGameHeaderStatic() { EndSubscriptions(); }

void CGameHeaderStatic::OnHeaderChanged(CGame&) { UpdateText(); }

void CGameHeaderStatic::UpdateText()
{
    if (m_game == nullptr) {
        SetLabel(wxEmptyString);
        return;
    }
    SetLabel(BuildGameHeaderText(m_game->Header()));
    FitHeight();
}

int CGameHeaderStatic::CalcTextHeight(int) const
{
    wxClientDC dc(const_cast<CGameHeaderStatic*>(this));
    dc.SetFont(GetFont());
    const int lines = static_cast<int>(wxStringTokenize(GetLabel(), L"\n", wxTOKEN_RET_EMPTY_ALL).size());
    return std::max(lines, 1) * dc.GetCharHeight() + 2 * kMargin;
}

void CGameHeaderStatic::FitHeight()
{
    const wxSize size = GetSize();
    const int needed = CalcTextHeight(size.x);
    if (needed == size.y) return;
    SetSize(wxSize(size.x, needed));
    if (IsShown() && m_onHeightChanged)
        CallAfter([this] {
            if (m_onHeightChanged) m_onHeightChanged();
        });
}

void CGameHeaderStatic::Draw(wxDC& dc, const wxSize& client)
{
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    wxString text = GetLabel();
    text.Replace(L"\r\n", L"\n");
    dc.DrawLabel(text, wxRect(kMargin, kMargin, client.x - 2 * kMargin, client.y - 2 * kMargin),
                 wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
}

} // namespace talvorn
