#pragma once
// The dialogs of games against the engine and of training, as message
// dialogs of the main frame: the coach's remark with its "Coach is watching"
// box, the tactics question and the session result.

#include "engineplay/PlayDialogs.h"
#include "platform/Resource.h"

#include <wx/window.h>

#include <string>

namespace talvorn {

class CWxPlayDialogs : public IPlayDialogs {
public:
    // The texts come from the string tables of the chain.
    CWxPlayDialogs(wxWindow* parent, const CResourceChain& chain) : m_parent(parent), m_chain(chain) { }

    int ShowCoachRemark(const CMoveNode& node, bool& coachWatching) override;
    int ShowTacticsTraining(const CTacticsDialogRequest& request, int& hintLevel) override;
    int ShowTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score) override;

    // The coach's text about the user's move ("Your last move e4 is bad!").
    std::wstring CoachRemarkText(const CMoveNode& node) const;
    // The result text followed by the score parts, one value a line.
    static std::wstring ResultText(const std::wstring& text, const std::vector<CScorePart>& score);

private:
    std::wstring Text(unsigned id) const;

    wxWindow* m_parent;
    const CResourceChain& m_chain;
};

} // namespace talvorn
