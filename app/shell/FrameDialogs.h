#pragma once
// The dialogs the frame's own commands open, behind one interface so tests
// can script them: "Game Data..." on the current game's header and "About".

#include "dialogs/AboutTexts.h"
#include "core/chess/GameHeader.h"
#include "core/util/SettingsStore.h"
#include "platform/Resource.h"

class wxWindow;

namespace talvorn {

class IFrameDialogs {
public:
    virtual ~IFrameDialogs() = default;

    // Edits the header; true when confirmed, the header then holds the edit.
    virtual bool EditGameData(CGameHeader& header) = 0;
    virtual void ShowAbout(const CAboutInfo& info) = 0;
};

// The program's dialogs, modal over the frame.
class CWxFrameDialogs : public IFrameDialogs {
public:
    CWxFrameDialogs(wxWindow* parent, CSettingsStore& settings, const CResourceChain& chain)
        : m_parent(parent), m_settings(settings), m_chain(chain)
    {
    }

    bool EditGameData(CGameHeader& header) override;
    void ShowAbout(const CAboutInfo& info) override;

private:
    wxWindow* m_parent;
    CSettingsStore& m_settings;
    const CResourceChain& m_chain;
};

} // namespace talvorn
