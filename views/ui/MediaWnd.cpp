#include "views/ui/MediaWnd.h"

#include "widgets/ui/MessageBox.h"
#include "core/util/StringTable.h"
#include "mediaplayer/client/MediaPlayerInstalled.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/com/ComRuntime.h"
#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/CommandIds.h"
#include "views/GameNotifier.h"
#include "views/media/ComMediaPlayer.h"
#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/ImageToolBar.h"
#include "widgets/ui/StaticEx.h"
#include "widgets/ui/FocusInside.h"

#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/slider.h>

#include <algorithm>

namespace talvorn {

namespace {

constexpr unsigned kToolBarId = 204;
constexpr unsigned kToolBarImages = 445;

} // namespace

CMediaWnd::CMediaWnd(wxWindow* parent, wxWindowID id, com::CComRuntime* runtime, const CResourceChain& chain)
    : CPaneWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE), m_chain(chain),
      m_timer(this, kMediaTimerId)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    media::MediaPlayerFactory factory;
    std::function<bool()> installed = [] { return false; };
    if (runtime != nullptr) {
        factory = media::ComMediaPlayerFactory(*runtime);
        installed = [runtime] { return media::IsMediaPlayerInstalled(*runtime); };
    }
    m_model = std::make_unique<media::CMediaModel>(*this, std::move(factory), std::move(installed), [this] {
        return m_settings != nullptr ? m_settings->GetInt(kMediaVolumeKey, 0) : 0;
    });
    const std::wstring& wait = LoadResourceString(kMediaWaitString);
    if (!wait.empty()) m_model->SetWaitText(wait);

    m_toolbar = new CImageToolBar(this, wxID_ANY, m_chain, wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
    if (!m_toolbar->LoadToolBarImages(kToolBarId, kToolBarImages)) {
        // Without the resource library the transport commands stay as words.
        for (unsigned command : {ID_CHESS_MEDIA, ID_MEDIA_PLAY, ID_MEDIA_PAUSE, ID_MEDIA_STOP}) {
            const std::wstring& label = LoadResourceString(command);
            m_toolbar->AddTool(WxIdFromCommand(command), label.empty() ? std::to_wstring(command) : label,
                               wxNullBitmap);
        }
    }
    m_toolbar->TakeKeys();
    m_toolbar->Realize();
    m_position = new wxSlider(this, kMediaPositionSliderId, 0, 0, 1, wxDefaultPosition, wxDefaultSize,
                              wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    m_volume = new wxSlider(this, kMediaVolumeSliderId, 0, media::kMinVolume, media::kMaxVolume, wxDefaultPosition,
                            wxDefaultSize, wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    m_volume->SetTickFreq(media::kVolumeTicks);
    m_volume->SetLineSize(media::kVolumeLine);
    m_volume->SetPageSize(media::kVolumePage);
    m_time = new CStaticEx(this, L"00:00/00:00", 0x200 /* SS_CENTERIMAGE */);

    BindCommands();
    BindScroll(m_position, &media::CMediaModel::OnPositionScroll);
    BindScroll(m_volume, &media::CMediaModel::OnVolumeScroll);
    for (wxSlider* slider : {m_position, m_volume})
        KeepOutOfCommandUI(*slider);
    // The toolkit hands the focus to a window's controls only when the
    // window takes none itself.
    SetCanFocus(false);
    m_time->SetCanFocus(false);
    // Play, Pause and Stop for the keys as a menu as well: Shift+F10 or the
    // menu key on the pane's sliders.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { ShowTransportMenu(); });
    for (wxSlider* slider : {m_position, m_volume})
        slider->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (IsContextMenuKey(event))
                ShowTransportMenu();
            else
                event.Skip();
        });
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { m_model->OnTimer(); }, kMediaTimerId);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        LayoutChildren();
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        OnShowChange(event.IsShown());
    });
    LayoutChildren();
}

void CMediaWnd::FollowGame(CGameNotifier* notifier)
{
    m_model->SetGame(notifier != nullptr ? &notifier->GetGame() : nullptr);
}

CMediaWnd::~CMediaWnd()
{
    m_timer.Stop();
    // The player stops while the controls its events reach still exist.
    m_model->Close();
    EndSubscriptions();
}

void CMediaWnd::BindCommands()
{
    m_commands.OnCommand(ID_MEDIA_PLAY, [this](unsigned) { m_model->Play(); });
    m_commands.OnCommand(ID_MEDIA_PAUSE, [this](unsigned) { m_model->Pause(); });
    m_commands.OnCommand(ID_MEDIA_STOP, [this](unsigned) { m_model->Stop(); });
    m_commands.OnUpdate(ID_MEDIA_PLAY, [this](CCmdUI& ui) { ui.Enable(m_model->CanPlay()); });
    m_commands.OnUpdate(ID_MEDIA_PAUSE, [this](CCmdUI& ui) {
        ui.Enable(m_model->CanPause());
        ui.SetCheck(m_model->IsPausePressed() ? 1 : 0);
    });
    m_commands.OnUpdate(ID_MEDIA_STOP, [this](CCmdUI& ui) { ui.Enable(m_model->CanStop()); });
    BindCommandRange(*this, m_commands, WxIdFromCommand(ID_MEDIA_PLAY), WxIdFromCommand(ID_MEDIA_STOP));
}

void CMediaWnd::SetFocus() { FocusFirstControlInside(*this); }

std::vector<CMenuItemData> CMediaWnd::TransportMenuItems() const
{
    std::vector<CMenuItemData> items = m_toolbar->CommandMenuItems();
    // "Chess Media..." is the frame's, in its File menu.
    std::erase_if(items, [](const CMenuItemData& item) { return item.m_id == ID_CHESS_MEDIA; });
    return items;
}

void CMediaWnd::ShowTransportMenu()
{
    const wxPoint at = m_position->GetScreenPosition();
    ShowContextMenu(*this, m_commands, TransportMenuItems(), at.x, at.y);
}

void CMediaWnd::BindScroll(wxSlider* slider, void (media::CMediaModel::*handler)(int, int))
{
    using namespace media;
    const std::pair<wxEventTypeTag<wxScrollEvent>, int> codes[] = {
        {wxEVT_SCROLL_LINEUP, kScrollLineLeft},
        {wxEVT_SCROLL_LINEDOWN, kScrollLineRight},
        {wxEVT_SCROLL_PAGEUP, kScrollPageLeft},
        {wxEVT_SCROLL_PAGEDOWN, kScrollPageRight},
        {wxEVT_SCROLL_THUMBRELEASE, kScrollThumbPosition},
        {wxEVT_SCROLL_THUMBTRACK, kScrollThumbTrack},
        {wxEVT_SCROLL_TOP, kScrollLeft},
        {wxEVT_SCROLL_BOTTOM, kScrollRight},
        {wxEVT_SCROLL_CHANGED, kScrollEnd},
    };
    for (const auto& [type, code] : codes)
        slider->Bind(type, [this, handler, code = code](wxScrollEvent& event) {
            (m_model.get()->*handler)(code, event.GetPosition());
        });
}

void CMediaWnd::OnShowChange(bool shown)
{
    if (shown) {
        m_model->OnShown();
        Raise();
        Enable();
    } else if (m_toolbar != nullptr) {
        Lower();
        Disable();
    }
}

void CMediaWnd::SetCompact(bool compact)
{
    if (compact == m_compact) return;
    m_compact = compact;
    LayoutChildren();
}

int CMediaWnd::MinimumWidth() const
{
    if (m_toolbar == nullptr) return 0;
    const int buttons = m_toolbar->GetBestSize().x + 2 * wxSystemSettings::GetMetric(wxSYS_BORDER_X, this);
    const int time = m_time->GetTextExtent(L"000:00/000:00").x + 2 * ScaleX(2);
    return std::max(buttons, time) + (GetSize().x - GetClientSize().x);
}

void CMediaWnd::LayoutChildren()
{
    if (m_toolbar == nullptr) return;
    const wxSize client = GetClientSize();
    const int margin = ScaleX(2);
    const wxSize bar = m_toolbar->GetBestSize();
    const int sliderHeight = std::max(m_position->GetBestSize().y, ScaleY(24));
    const int textHeight = std::max(ScaleY(18), m_time->GetCharHeight() + ScaleY(2));
    const int barWidth = bar.x + 2 * wxSystemSettings::GetMetric(wxSYS_BORDER_X, this);
    const bool threeRows = client.y >= bar.y + 2 * sliderHeight;
    // The time as wide as its widest text needs ("Wait...", or minutes of up
    // to three digits and seconds of both times).
    const int timeWidth =
        std::max(m_time->GetTextExtent(L"000:00/000:00").x, m_time->GetTextExtent(m_time->GetLabel()).x) + 2 * margin;
    m_volume->Show();
    m_time->Show();
    if (!m_compact && threeRows) {
        m_toolbar->SetSize(0, 0, client.x, bar.y);
        m_position->SetSize(0, bar.y, client.x, sliderHeight);
        const int third = client.x / 3;
        const int timeRoom = std::max(third, timeWidth);
        m_volume->SetSize(0, bar.y + sliderHeight, std::max(0, client.x - timeRoom), sliderHeight);
        m_time->SetSize(client.x - timeRoom, bar.y + sliderHeight + (sliderHeight - textHeight) / 2, timeRoom,
                        textHeight);
        return;
    }
    // The position slider keeps a row of its own as wide as the window in
    // every layout: the lesson is jumped in by dragging it or clicking
    // beside its thumb, which a few pixels of track do not allow.
    m_toolbar->SetSize(0, 0, barWidth, bar.y);
    m_position->SetSize(0, bar.y, client.x, sliderHeight);
    const bool timeBesideButtons = client.x - barWidth - margin >= timeWidth;
    if (threeRows) {
        const int volumeTop = bar.y + sliderHeight;
        if (timeBesideButtons) {
            m_time->SetSize(barWidth + margin, 0, client.x - barWidth - margin, bar.y);
            m_volume->SetSize(0, volumeTop, client.x, sliderHeight);
        } else {
            m_volume->SetSize(0, volumeTop, std::max(0, client.x - timeWidth), sliderHeight);
            m_time->SetSize(client.x - timeWidth + margin, volumeTop + (sliderHeight - textHeight) / 2,
                            timeWidth - margin, textHeight);
        }
        return;
    }
    // Too low for a third row of sliders. Where the buttons leave the time no
    // room it takes a text's row under the position, the volume beside it at
    // the height left; else the time ends the buttons' row and the volume
    // takes the room between them. The volume shows only where it is wide
    // enough to use.
    const int rowTop = bar.y + sliderHeight;
    if (!timeBesideButtons && client.y - rowTop >= textHeight) {
        m_time->SetSize(client.x - timeWidth + margin, rowTop + (client.y - rowTop - textHeight) / 2,
                        timeWidth - margin, textHeight);
        const int volumeWidth = client.x - timeWidth;
        m_volume->Show(volumeWidth >= ScaleX(32));
        m_volume->SetSize(0, rowTop, std::max(0, volumeWidth), client.y - rowTop);
        return;
    }
    // A pane too small for the time beside the buttons shows the position
    // slider alone, rather than a time cut to nothing past the pane's edge.
    const int timeLeft = std::max(barWidth, client.x - timeWidth);
    m_time->Show(client.x - timeLeft >= timeWidth);
    m_time->SetSize(timeLeft + margin, std::max(0, (bar.y - textHeight) / 2), std::max(0, client.x - timeLeft - margin),
                    textHeight);
    const int volumeWidth = timeLeft - barWidth;
    m_volume->Show(volumeWidth >= ScaleX(32));
    m_volume->SetSize(barWidth, 0, std::max(0, volumeWidth), std::min(bar.y, sliderHeight));
}

void CMediaWnd::LoadSettings(const CSettingsStore& settings)
{
    m_settings = &settings;
    if (m_model->HasPlayer()) m_model->SetVolume(settings.GetInt(kMediaVolumeKey, 0));
}

void CMediaWnd::SaveSettings(CSettingsStore& settings) const
{
    if (m_model->HasPlayer()) settings.SetInt(kMediaVolumeKey, m_model->GetVolume());
}

wxString CMediaWnd::GetTimeTextValue() const { return m_time->GetLabel(); }

void CMediaWnd::SetTimeText(const std::wstring& text) { m_time->SetLabel(text); }

void CMediaWnd::SetPositionSlider(const media::CPositionSlider& slider)
{
    // The toolkit's slider needs a range of at least one.
    m_position->SetRange(0, std::max(slider.m_maximum, 1));
    m_position->SetLineSize(std::max(slider.m_line, 1));
    m_position->SetPageSize(std::max(slider.m_page, 1));
    m_position->SetTickFreq(std::max(slider.m_ticks, 1));
}

void CMediaWnd::SetPositionValue(int seconds) { m_position->SetValue(seconds); }

void CMediaWnd::SetVolumeValue(int volume) { m_volume->SetValue(volume); }

void CMediaWnd::StartTimer() { m_timer.Start(500); }

void CMediaWnd::KillTimer() { m_timer.Stop(); }

void CMediaWnd::RefreshButtons() { UpdateToolBarCommandUI(m_commands, *m_toolbar, false); }

void CMediaWnd::ShowPlayerError(const std::wstring& text)
{
    ShowMessageBox(wxString(text), wxString(LoadResourceString(0xE000)), wxOK | wxICON_ERROR, this);
}

void CMediaWnd::ReportFailure(const std::wstring& text)
{
    ShowMessageBox(wxString(text), wxString(LoadResourceString(0xE000)), wxOK | wxICON_EXCLAMATION, this);
}

} // namespace talvorn
