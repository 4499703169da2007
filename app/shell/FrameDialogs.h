/*
 * Declares the modal dialogs behind the IFrameDialogs interface. The object holds just the parent
 * window, settings, registry and resource chain that the dialogs are built from; answers go back
 * as return values or through the caller's arguments.
 */
#pragma once
// The frame's dialogs (IFrameDialogs): CWxFrameDialogs opens the real ones.

#include "app/FrameDialogs.h"
#include "platform/Resource.h"

class wxWindow;

namespace talvorn {

class CRegistry;

// The program's dialogs, modal over the frame.
class CWxFrameDialogs : public IFrameDialogs {
public:
    CWxFrameDialogs(wxWindow* parent, CSettingsStore& settings, const CRegistry& registry, const CResourceChain& chain)
        : m_parent(parent), m_settings(settings), m_registry(registry), m_chain(chain)
    { }

    std::optional<CGameHeader> EditGameData(const CGameHeader& header) override;
    void ShowAbout(const CAboutInfo& info) override;
    // The sheet works on its own settings and they are moved into program on acceptance; on false,
    // program is not assigned.
    bool RunOptions(CSettingsStore& program, CBmpManager& manager) override;
    void ShowHint(CAIGameController& controller, int kind) override;
    std::optional<int> SelectTrainingGame(CGameDatabase& database, TrainingKind kind) override;
    void ShowTrainingStatistics() override;
    bool CloseDespiteUnwrittenFiles(const std::vector<CUnwrittenFile>& files) override;

private:
    // The window and the three references below are borrowed, so they must outlive this object.
    wxWindow* m_parent;
    CSettingsStore& m_settings;
    const CRegistry& m_registry;
    const CResourceChain& m_chain;
};

} // namespace talvorn
