#pragma once
// The texts of the play and training dialogs: the coach's remark on the
// user's move and the session result with its score.

#include "engineplay/PlayPrompt.h"
#include "platform/Resource.h"

#include <string>
#include <vector>

namespace talvorn {

class CMoveNode;

// String table numbers of the play dialogs.
enum PlayDialogString : unsigned {
    kStringCoachRemark = 132,
    kStringCoach = 249,
    kStringOk = 254,
    kStringIgnore = 1330,
    kStringCoachWatching = 1331,
};

// A string of the chain's string tables, empty when none has it.
std::wstring PlayDialogText(const CResourceChain& chain, unsigned id);
// The coach's text about the user's move ("Your last move e4 is bad!"): the
// remark's pattern with the move in place of its "%s".
std::wstring CoachRemarkText(const CResourceChain& chain, const CMoveNode& node);
// The same with the move's number ("12.Nf3", "12...Nf6"); the ply counts from
// White's first move of a game from move 1 (1 for 1.e4).
std::wstring CoachRemarkText(const CResourceChain& chain, const CMoveNode& node, int ply);
// The result text followed by the score parts, one value a line.
std::wstring TrainingResultText(const std::wstring& text, const std::vector<CScorePart>& score);

} // namespace talvorn
