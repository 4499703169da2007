#pragma once
// The questions the play and training controllers ask the user, as one
// prompt: the program answers it with its dialogs, tests from a script. Each
// call is modal; an empty answer means the user gave none (the dialog was
// cancelled).

#include "core/chess/ChessMove.h"
#include "platform/CommandTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CMoveNode;
class CTrainingQuestion;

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
};

// The answer to the coach's remark. The "Coach is watching" box counts
// whichever button closed the dialog.
struct CCoachRemarkAnswer {
    bool takeBack = false; // OK: take the user's move back; Ignore keeps it
    bool coachWatching = true;
};

// The answer to the tactics dialog.
struct CTacticsAnswer {
    // The request's command when its button closed the dialog; none for OK.
    std::optional<unsigned> command;
};

class IPlayPrompt {
public:
    // The coach's remark on the node (with its variations); the ply counts
    // from White's first move of a game from move 1, for the move's number.
    virtual std::optional<CCoachRemarkAnswer> AskCoachRemark(const CMoveNode& node, int ply) = 0;
    // `hintLevel` holds the hints seen before and comes back with the level
    // reached in the dialog however it closed (a button, Escape, the close
    // button): a hint seen costs its points whether the answer counts or not.
    virtual std::optional<CTacticsAnswer> AskTactics(const CTacticsDialogRequest& request, int& hintLevel) = 0;
    // The session's result and score; true when the user confirmed it.
    virtual bool AskTrainingResult(const std::wstring& text, const std::vector<CScorePart>& score) = 0;

protected:
    ~IPlayPrompt() = default;
};

} // namespace talvorn
