// Training questions of a whole game, over the tree-level operations.

#include "core/binary/TrainingAnnotation.h"
#include "core/binary/TrainingQuestionBuilder.h"
#include "core/chess/Game.h"

namespace talvorn {

bool CGame::HasTrainingQuestions(bool onlyOpen) const
{
    return talvorn::HasTrainingQuestions(m_rootNode.m_annotations, m_mainLine, onlyOpen);
}

int CGame::CountTrainingQuestions(int& count) const
{
    return talvorn::CountTrainingQuestions(m_rootNode.m_annotations, m_mainLine, count);
}

void CTrainingQuestion::CollectFromGame(CGame& game)
{
    CollectTrainingQuestions(game.GetStartPosition(), game.GetMainLine(), game.GetRootNode().m_annotations,
                             game.Header().GetResult());
    game.NotifyAnnotationChanged();
    game.NotifyChanged();
}

} // namespace talvorn
