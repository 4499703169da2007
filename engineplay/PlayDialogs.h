#pragma once
// The dialogs the play and training controllers open, as one interface: the
// program shows its windows through it, tests answer it from a script. Each
// call is modal and returns the dialog's result.

#include "core/chess/ChessMove.h"
#include "platform/CommandTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

class CMoveNode;
class CTrainingQuestion;

inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

// One coloured part of a score bar; colours are 0x00BBGGRR.
struct CScorePart {
    int value = 0;
    uint32_t colour = 0;
    uint32_t textColour = 0;

    friend bool operator==(const CScorePart&, const CScorePart&) = default;
};

struct CTacticsDialogRequest {
    std::wstring text;
    const CTrainingQuestion* question = nullptr;
    std::vector<CScorePart> score;
    // The command of the dialog's button: kHintCommand or kSolutionCommand.
    unsigned command = kHintCommand;
    // The hint shown opened (0 first, 1 second), -1 for none.
    int openHint = -1;
    int hintLevel = 0;
};

class IPlayDialogs {
public:
    // The coach's remark on the node (with its variations). `coachWatching`
    // comes in checked and holds the check box afterwards.
    virtual int ShowCoachRemark(const CMoveNode& node, bool& coachWatching) = 0;
    // `hintLevel` holds the level the user reached in the dialog afterwards.
    virtual int ShowTacticsTraining(const CTacticsDialogRequest& request, int& hintLevel) = 0;
    virtual int ShowTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score) = 0;

protected:
    ~IPlayDialogs() = default;
};

} // namespace talvorn
