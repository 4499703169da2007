// Training questions of a whole game, over the tree-level operations.

#include "core/binary/GameTraining.h"

#include "core/binary/TrainingAnnotation.h"
#include "core/binary/TrainingQuestionBuilder.h"
#include "core/chess/Game.h"

namespace talvorn {

bool HasTrainingQuestions(const CGame& game, bool onlyOpen)
{
    // The root's annotations are passed on their own because the root node is not part of the main
    // line.
    return HasTrainingQuestions(game.GetRootNode().m_annotations, game.GetMainLine(), onlyOpen);
}

int CountTrainingQuestions(const CGame& game, int& count)
{
    return CountTrainingQuestions(game.GetRootNode().m_annotations, game.GetMainLine(), count);
}

void CTrainingQuestion::CollectFromGame(CGame& game)
{
    CollectTrainingQuestions(game.GetStartPosition(), game.GetMainLine(), game.GetRootNode().m_annotations,
                             game.Header().GetResult());
    // Both notices follow the collection, so listeners meet the finished result; they are sent
    // even if no question was found.
    game.NotifyAnnotationChanged();
    game.NotifyChanged();
}

} // namespace talvorn
