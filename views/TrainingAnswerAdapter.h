#pragma once
// Hands a tapped training answer of the notation to the training controller:
// the notation names the move by its ply (1 + its index, 0 for the root),
// the controller by its index (-1 for the root). The frame adds it to the
// notation's answer listeners while a training session runs.

#include "engineplay/TrainingController.h"
#include "views/NotationModel.h"

namespace talvorn {

class CTrainingAnswerAdapter : public CNotationAnswerListener {
public:
    explicit CTrainingAnswerAdapter(CTrainingController& controller) : m_controller(controller) { }
    void OnAnswerClicked(CGame*, CMoveLine* line, int ply, int answer) override
    {
        m_controller.OnAnswerChosen(line, ply - 1, answer);
    }

private:
    CTrainingController& m_controller;
};

} // namespace talvorn
