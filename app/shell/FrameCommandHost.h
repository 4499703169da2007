/*
 * Declares the adapter between the command interface and the frame's services. The commands hold
 * an IFrameCommandHost, and the overrides turn its calls into calls on the frame.
 */
#pragma once
// The frame as its game, engine and training commands see it (IFrameCommandHost).

#include "app/FrameCommands.h"
#include "app/shell/FrameServices.h"

namespace talvorn {

class CFrameCommandHost : public IFrameCommandHost {
public:
    explicit CFrameCommandHost(IFrameServices& frame) : m_frame(frame) { }

    CGame& GetGame() override;
    bool SetGame(const CGame& game, bool resetAnalysis, bool leaveMediaLayout) override;
    bool ConfirmReplaceGame() override;
    void MarkGameUnchanged() override;
    bool CanReplaceGame() override;
    int GetLayout() const override;
    bool IsBookPaneShown() const override;
    void SetLayout(int layout) override;
    IFrameDialogs& Dialogs() override;
    CDatabaseOpenContext& OpenContext() override;
    void PlaySoundEvent(int event) override;
    bool IsMediaPlayerInstalled() const override;
    void PlayLesson(const std::wstring& path) override;
    // Returns an empty string when the dialog ends with anything but OK.
    std::wstring ChooseMediaFile() override;
    void ShowTextDocument(const std::wstring& path) override;
    void ShowHelp(const wchar_t* topic) override;
    std::wstring String(unsigned id) const override;
    void ShowError(const std::wstring& text) override;
    void RunBusy(const std::function<void()>& work) override;

private:
    // Not owned: the frame must outlive this host. Nothing of it is cached, so a call sees the
    // frame's game, layout and panes as they are at that moment.
    IFrameServices& m_frame;
};

} // namespace talvorn
