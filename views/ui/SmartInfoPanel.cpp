/*
 * Shows either information on the game or the engine's lines in one static control, as the model's
 * mode decides. Notifications from the game and the kernel end in SetLabel once the mode admits
 * them, and UpdateText replays the current state through the same handlers when the mode, the
 * source or the visibility changes. The two subscriptions are held under separate tags, so one
 * source can be exchanged without losing the other. Draw then paints the stored label, with its
 * own layout for game information and the base class's for the rest.
 */
#include "views/ui/SmartInfoPanel.h"
#include "widgets/ui/ReadableColour.h"

#include "engineplay/AIKernel.h"
#include "platform/CommandTable.h"
#include "platform/DialogTemplate.h"
#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/DcDraw.h"
#include "platform/ui/ResourcesWx.h"
#include "views/EnginePane.h"
#include "views/GameNotifier.h"
#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/FigurineText.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

namespace talvorn {

CSmartInfoPanel::CSmartInfoPanel(wxWindow* parent, wxWindowID id, const CRegistry& registry, const wxPoint& position,
                                 const wxSize& size)
    : CStaticEx(parent, wxString(), SS_CENTER | SS_CENTERIMAGE, position, size, wxBORDER_NONE, id), m_registry(registry)
{
    Bind(wxEVT_CONTEXT_MENU, &CSmartInfoPanel::OnContextMenu, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        // Engine lines that come while the panel is hidden are dropped, so showing it fetches the
        // current ones.
        if (event.IsShown()) UpdateText();
    });
    UpdateText();
}

// The notifiers call into this object, so the subscriptions end before its members go.
CSmartInfoPanel::~CSmartInfoPanel() { EndSubscriptions(); }

void CSmartInfoPanel::FollowGame(CGameNotifier* notifier)
{
    // The old subscription ends before m_game changes, so no call from the previous game can mix
    // with the new one. Null leaves the panel detached.
    EndSubscriptions(HeldFor::Game);
    m_game = notifier != nullptr ? &notifier->GetGame() : nullptr;
    if (notifier != nullptr) Hold(notifier->Subscribe(*this), HeldFor::Game);
    UpdateText();
}

void CSmartInfoPanel::FollowEngine(CEngineNotifier* notifier)
{
    EndSubscriptions(HeldFor::Engine);
    m_kernel = notifier != nullptr ? &notifier->GetKernel() : nullptr;
    if (notifier != nullptr) Hold(notifier->Subscribe(*this), HeldFor::Engine);
    // In the other modes the kernel's lines aren't on display, so the label can stay.
    if (m_model.m_mode == CInfoPanelModel::kEngineMode) UpdateText();
}

void CSmartInfoPanel::ApplyAlignment()
{
    // The old alignment bits are cleared first, since the new style must be able to drop centring
    // as well as add it.
    const uint32_t style = GetStaticStyle() & ~SS_CENTER;
    SetStaticStyle(m_model.IsCentred() ? style | SS_CENTER : style);
}

void CSmartInfoPanel::SetMode(int mode)
{
    if (mode == m_model.m_mode) return;
    // The mode is stored before the two calls below, because both read it from the model.
    m_model.m_mode = mode;
    ApplyAlignment();
    UpdateText();
}

void CSmartInfoPanel::SetAutomatic(bool on)
{
    // Only the step from off to on asks the kernel at once, so the panel needn't wait for the next
    // change of the analysis; switching on again does nothing more.
    const bool turnedOn = on && !m_model.m_automatic;
    m_model.m_automatic = on;
    if (turnedOn && m_kernel != nullptr) OnKernelChanged(*m_kernel);
}

// The panel shows what the layout lacks: with only the notation visible it takes the engine, with
// only the engine visible the game. With neither it goes automatic and sets no mode itself, and
// with both visible the settings stay as they are.
void CSmartInfoPanel::FollowLayout(bool notationVisible, bool engineVisible)
{
    if (notationVisible && engineVisible) return;
    SetAutomatic(!notationVisible && !engineVisible);
    if (notationVisible)
        SetMode(CInfoPanelModel::kEngineMode);
    else if (engineVisible)
        SetMode(CInfoPanelModel::kGameMode);
}

// With no game or kernel to ask, the two named modes leave the old label standing; any other mode
// empties it.
void CSmartInfoPanel::UpdateText()
{
    switch (m_model.m_mode) {
    case CInfoPanelModel::kGameMode:
        if (m_game != nullptr) OnPositionChanged(*m_game);
        break;
    case CInfoPanelModel::kEngineMode:
        if (m_kernel != nullptr) OnLinesChanged(*m_kernel, m_kernel->GetLines());
        break;
    default: SetLabel(wxString()); break;
    }
}

void CSmartInfoPanel::OnPositionChanged(CGame& game)
{
    if (m_model.m_mode != CInfoPanelModel::kGameMode) return;
    // The model may return no text, and then the label shown before is kept.
    if (const auto text = m_model.GameText(game, m_kernel)) SetLabel(wxString(*text));
}

void CSmartInfoPanel::OnHeaderChanged(CGame& game) { OnPositionChanged(game); }

void CSmartInfoPanel::OnAnnotationChanged(CGame& game, CMoveNode&) { OnPositionChanged(game); }

void CSmartInfoPanel::OnLinesChanged(CAIKernel& kernel, const CAnalysisLines& lines)
{
    // The model decides, knowing whether analysis is on, if these lines may replace the text.
    if (!IsShown() || !m_model.TakesLines(kernel.IsAnalysisOn())) return;
    SetLabel(wxString(m_model.LinesText(lines)));
}

void CSmartInfoPanel::OnKernelChanged(CAIKernel& kernel)
{
    // A true result means the model's mode may have moved with the analysis, so the alignment is
    // set before the text. Otherwise only engine mode depends on the kernel's state.
    if (m_model.FollowAnalysis(kernel.IsAnalysisOn())) {
        ApplyAlignment();
        UpdateText();
    } else if (m_model.m_mode == CInfoPanelModel::kEngineMode) {
        UpdateText();
    }
}

void CSmartInfoPanel::Draw(wxDC& dc, const wxSize& size)
{
    if (m_model.m_mode == CInfoPanelModel::kGameMode)
        DrawGameInfo(dc, size);
    else
        CStaticEx::Draw(dc, size);
}

void CSmartInfoPanel::DrawGameInfo(wxDC& dc, const wxSize& size)
{
    dc.SetFont(GetFont());
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetBackground(wxBrush(window));
    dc.Clear();
    dc.SetTextForeground(ReadableOn(GetForegroundColour(), window));
    dc.SetTextBackground(window);
    const int margin = dc.GetCharWidth() / 2;
    const std::wstring text = GetLabel().ToStdWstring();
    const CFigurineExtent extent = MeasureFigurineText(dc, text, size.x, m_figurineFont);
    const int left = margin;
    const int right = size.x - margin;
    // Figurines (private-use characters) need the run-wise drawing below.
    const bool figurines = std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; });
    // Text with figurines skips the wrapping, which would draw it all in one font, and is cut with
    // an ellipsis further down if it is too wide.
    if (extent.m_size.cx > right - left && !figurines) {
        // Too long for one line (a problem's question with the side to move):
        // wrapped over the panel's width, centred as a block; while the lines
        // are taller than the panel (a handheld's strip under the board)
        // the font steps down, to two thirds of its size at most.
        wxFont font = GetFont();
        // A font of 12 points may go down to 8, in steps of half a point.
        const double smallest = font.GetFractionalPointSize() * 2 / 3;
        CRect measured;
        for (;;) {
            dc.SetFont(font);
            measured = {left, 0, right, size.y};
            DrawTextFlags(dc, text, measured, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
            const double smaller = font.GetFractionalPointSize() - 0.5;
            // The next size is tested before it is used, so the font stays at or above the limit
            // even if the text is still too tall; this also ends the loop.
            if (measured.Height() <= size.y || smaller < smallest) break;
            font.SetFractionalPointSize(smaller);
        }
        // Text taller than the panel starts at the top edge, so its first line stays visible and
        // the end is cut.
        CRect box{left, std::max(0, (size.y - measured.Height()) / 2), right, size.y};
        DrawTextFlags(dc, text, box, DT_WORDBREAK | DT_NOPREFIX);
        return;
    }
    int x = left;
    // With a width of 200, a margin of 4 and a text of 92, x is 4 + (192 - 92) / 2 = 54. Text
    // wider than the room starts at the margin, never left of it.
    if (GetStaticStyle() & SS_CENTER) x = std::max(left, left + (right - left - extent.m_size.cx) / 2);
    const int y = (size.y - extent.m_size.cy) / 2;
    // On a panel narrower than its margins, right could lie left of x; the maximum keeps the
    // rectangle from turning inside out.
    CRect rect{x, y, std::max(x, right), y + extent.m_size.cy};
    DrawFigurineText(dc, text, rect, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS, m_figurineFont);
}

// Game mode offers the annotation menu and engine mode its own, completed with the engines from
// the registry and without the list command. Other modes have an empty menu.
std::vector<CMenuItemData> CSmartInfoPanel::ContextMenuItems(const CResourceChain& chain) const
{
    if (m_model.m_mode == CInfoPanelModel::kGameMode) return LoadContextMenuItems(kMoveAnnotationMenu, chain);
    if (m_model.m_mode != CInfoPanelModel::kEngineMode) return {};
    std::vector<CMenuItemData> items = LoadContextMenuItems(169, chain);
    InsertEnginesSubmenu(items, m_registry);
    RemoveMenuCommand(items, ID_MAIN_LINES_AS_LIST);
    return items;
}

void CSmartInfoPanel::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint at = event.GetPosition();
    // The keyboard's menu key gives no position, so the panel's corner serves instead.
    if (at == wxDefaultPosition) at = ClientToScreen(wxPoint(0, 0));
    wxWindow* owner = GetParent() != nullptr ? GetParent() : this;
    // Without a target the menu's commands would have nowhere to go, so no menu opens.
    if (m_menuTarget == nullptr) return;
    ShowContextMenu(*owner, *m_menuTarget, ContextMenuItems(), at.x, at.y);
}

} // namespace talvorn
