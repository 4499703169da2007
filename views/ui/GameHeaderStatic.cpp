/*
 * Builds a label from the followed game's header, wraps it at the window's width and fits the
 * window's height to it. FollowGame and OnHeaderChanged both lead to UpdateText, which sets the
 * label and calls FitHeight. A size event calls FitHeight as well, since another width can change
 * the number of lines. Measuring and drawing both take their lines from WrappedLines.
 */
#include "views/ui/GameHeaderStatic.h"
#include "widgets/ui/ReadableColour.h"

#include "platform/ui/CommandIds.h"
#include "views/GameHeaderText.h"
#include "views/GameNotifier.h"
#include "widgets/TextWrap.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

namespace talvorn {

void CGameHeaderStatic::FollowGame(CGameNotifier* notifier)
{
    // The old registration ends before the new one is held, so changes to the former game's header
    // no longer reach this window.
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
    // This path returns before FitHeight, so it does not ask for a new height when there is no
    // game.
    if (m_game == nullptr) {
        SetLabel(wxEmptyString);
        return;
    }
    SetLabel(BuildGameHeaderText(m_game->Header()));
    FitHeight();
}

int CGameHeaderStatic::CalcTextHeight(int width) const
{
    // wxClientDC wants a non-const window; the DC is used here for measuring only.
    wxClientDC dc(const_cast<CGameHeaderStatic*>(this));
    dc.SetFont(GetFont());
    const int lines = static_cast<int>(WrappedLines(dc, width - GetRightInset()).size());
    // At least one line is counted, so an empty label keeps a line's height. Three lines of 16
    // pixels need 3 * 16 + 2 * 2 = 52.
    return std::max(lines, 1) * dc.GetCharHeight() + 2 * kMargin;
}

std::vector<wxString> CGameHeaderStatic::WrappedLines(const wxDC& dc, int width) const
{
    // Each line of the text wrapped between words; a word wider than the
    // line ends with an ellipsis.
    const int room = std::max(1, width - 2 * kMargin);
    wxString text = GetLabel();
    // The text is split at line feeds only, so a carriage return left in would stay at the end of
    // its line.
    text.Replace(L"\r\n", L"\n");
    std::vector<wxString> lines;
    for (const wxString& line : wxStringTokenize(text, L"\n", wxTOKEN_RET_EMPTY_ALL)) {
        const std::vector<std::wstring> wrapped = WrapText(line.ToStdWstring(), room, [&dc](std::wstring_view part) {
            return dc.GetTextExtent(wxString(part.data(), part.size())).x;
        });
        // A line for which WrapText returns no part still takes a row, so blank lines count in the
        // height.
        if (wrapped.empty()) lines.emplace_back();
        for (const std::wstring& part : wrapped)
            lines.push_back(wxControl::Ellipsize(wxString(part), dc, wxELLIPSIZE_END, room));
    }
    return lines;
}

void CGameHeaderStatic::FitHeight()
{
    const wxSize size = GetSize();
    const int needed = CalcTextHeight(size.x);
    // This test also ends a recursion: SetSize below raises a size event whose handler calls
    // FitHeight again, and that call finds the height already right.
    if (needed == size.y) return;
    SetSize(wxSize(size.x, needed));
    if (IsShown() && m_onHeightChanged)
        CallAfter([this] {
            // Tested again because the callback can be cleared between the queuing and the call.
            if (m_onHeightChanged) m_onHeightChanged();
        });
}

void CGameHeaderStatic::Draw(wxDC& dc, const wxSize& client)
{
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(ReadableOn(wxSYS_COLOUR_BTNTEXT, wxSYS_COLOUR_BTNFACE));
    wxString text;
    const std::vector<wxString> lines = WrappedLines(dc, client.x);
    // The wrapped lines are joined with line feeds so that one DrawLabel call can centre each of
    // them.
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? wxString(L"\n") : wxString()) + lines[i];
    dc.DrawLabel(text, wxRect(kMargin, kMargin, client.x - 2 * kMargin, client.y - 2 * kMargin),
                 wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
}

} // namespace talvorn
