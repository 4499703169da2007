#pragma once
// The dialogs of games against the engine and of training, owned by the main
// frame: the coach's remark with its "Coach is watching" box, the tactics
// feedback with hints and solution, and the session result with its score.

#include "engineplay/PlayPrompt.h"
#include "platform/Resource.h"

#include <wx/window.h>

#include <functional>
#include <string>

namespace talvorn {

class CWxPlayDialogs : public IPlayPrompt {
public:
    // The texts come from the string tables of the chain.
    CWxPlayDialogs(wxWindow* parent, const CResourceChain& chain) : m_parent(parent), m_chain(chain) { }

    // The area the coach's boxes leave visible (the board they speak of),
    // in screen coordinates; empty: none.
    void SetKeepVisible(std::function<wxRect()> area) { m_keepVisible = std::move(area); }

    std::optional<CCoachRemarkAnswer> AskCoachRemark(const CMoveNode& node, int ply) override;
    std::optional<CTacticsAnswer> AskTactics(const CTacticsDialogRequest& request, int& hintLevel) override;
    bool AskTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score) override;

private:
    wxWindow* m_parent;
    const CResourceChain& m_chain;
    std::function<wxRect()> m_keepVisible;
};

} // namespace talvorn
