#pragma once
// The media window (child 115 of the main frame): plays audio lessons with
// the media player plug-in. Toolbar 204 ("Chess Media...", Play, Pause,
// Stop), the position slider (120), the volume slider (119) and the time
// text over the window-free media model, which applies the lesson's board
// commands to the game the frame attaches. Timer 2 refreshes the position
// every 500 ms while a lesson plays. Tab walks the toolbar's buttons (Space
// or Return presses one) and the sliders; the pane itself takes no focus, it
// hands it to them. On the sliders Shift+F10 or the menu key opens Play,
// Pause and Stop as a menu as well.

#include "views/media/MediaModel.h"
#include "platform/CmdTarget.h"
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"
#include "widgets/ui/PaneWindow.h"

#include <wx/timer.h>

class wxSlider;

namespace talvorn {

namespace com {
class CComRuntime;
}

class CImageToolBar;
class CStaticEx;

inline constexpr int kMediaWindowId = 115;
inline constexpr int kMediaPositionSliderId = 120;
inline constexpr int kMediaVolumeSliderId = 119;
inline constexpr int kMediaTimerId = 2;
// "Wait...", shown after a seek until the lesson sets its board again.
inline constexpr unsigned kMediaWaitString = 107;
inline constexpr const wchar_t* kMediaVolumeKey = L"Media::Volume";

class CMediaWnd : public CPaneWindow, public media::IMediaView {
public:
    // Without a runtime (or without the plug-in registered in it) the
    // window plays nothing.
    CMediaWnd(wxWindow* parent, wxWindowID id, com::CComRuntime* runtime,
              const CResourceChain& chain = CResourceChain::Program());
    ~CMediaWnd() override;

    media::CMediaModel& Model() { return *m_model; }
    bool IsPlayerInstalled() const { return m_model->IsInstalled(); }
    void PlayFile(const std::wstring& path) { m_model->PlayFile(path); }
    void OnPause() { m_model->Pause(); }
    // The lesson's board commands go to the notifier's game (null: none).
    void FollowGame(CGameNotifier* notifier) override;

    // The frame's narrow layouts place the controls compactly.
    bool IsCompact() const { return m_compact; }
    void SetCompact(bool compact);
    void LayoutChildren();
    // The narrowest the window holds its controls in: its buttons' row, the
    // time on a row of its own.
    int MinimumWidth() const;

    // "Media::Volume", only while the player exists.
    void LoadSettings(const CSettingsStore& settings) override;
    void SaveSettings(CSettingsStore& settings) const override;
    CCmdTarget* CommandTarget() override { return &m_commands; }
    // The focus goes to the first of its controls that takes it.
    void SetFocus() override;

    CImageToolBar* GetToolBar() const { return m_toolbar; }
    wxSlider* GetPositionSlider() const { return m_position; }
    wxSlider* GetVolumeSlider() const { return m_volume; }
    CStaticEx* GetTimeText() const { return m_time; }
    wxString GetTimeTextValue() const;
    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    // Play, Pause and Stop as the keys' menu shows them.
    std::vector<CMenuItemData> TransportMenuItems() const;

private:
    void SetTimeText(const std::wstring& text) override;
    void SetPositionSlider(const media::CPositionSlider& slider) override;
    void SetPositionValue(int seconds) override;
    void SetVolumeValue(int volume) override;
    void StartTimer() override;
    void KillTimer() override;
    void RefreshButtons() override;
    void ShowPlayerError(const std::wstring& text) override;
    void ReportFailure(const std::wstring& text) override;

    void BindCommands();
    void BindScroll(wxSlider* slider, void (media::CMediaModel::*handler)(int, int));
    void OnShowChange(bool shown);
    void ShowTransportMenu();

    const CResourceChain& m_chain;
    CCmdTarget m_commands;
    CImageToolBar* m_toolbar = nullptr;
    wxSlider* m_position = nullptr;
    wxSlider* m_volume = nullptr;
    CStaticEx* m_time = nullptr;
    wxTimer m_timer;
    bool m_compact = false;
    const CSettingsStore* m_settings = nullptr;
    std::unique_ptr<media::CMediaModel> m_model;
};

} // namespace talvorn
