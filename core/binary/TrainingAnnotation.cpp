/*
 * Lets a training question live in a move's annotation list and searches or totals such questions
 * over a whole game tree. GetTrainingQuestion is the single lookup on which setting, testing and
 * counting rest. The tree functions take the root's list separately, because it belongs to no
 * node, and then recurse through the moves and their variations.
 */
#include "core/binary/TrainingAnnotation.h"

#include "core/chess/AnnotationList.h"
#include "core/chess/MoveLine.h"

namespace talvorn {

std::unique_ptr<CAnnotation> CTrainingAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CTrainingAnnotation(*this));
}

void CTrainingAnnotation::ReadPayload(int length, CFile& stream) { m_value.ReadPayload(stream, length); }

void CTrainingAnnotation::WritePayload(CFile& stream) const { m_value.WritePayload(stream); }

void SetTrainingQuestion(CAnnotationList& list, const CTrainingQuestion& question)
{
    // A held question is overwritten in place, training state included, so pointers obtained
    // earlier from GetTrainingQuestion now see the new content.
    if (CTrainingQuestion* held = GetTrainingQuestion(list)) {
        *held = question;
        return;
    }
    list.Add(std::make_unique<CTrainingAnnotation>(question));
}

CTrainingQuestion* GetTrainingQuestion(const CAnnotationList& list)
{
    // The cast gives null both when nothing is found and when the annotation found has another
    // class. The pointer returned leads into the list's own annotation, so writing through it
    // changes the stored question.
    auto* annotation = dynamic_cast<CTrainingAnnotation*>(list.Find(AnnotationTrainingQuestion));
    return annotation != nullptr ? &annotation->m_value : nullptr;
}

namespace {

bool ListHasQuestion(const CAnnotationList& list, bool onlyOpen)
{
    const CTrainingQuestion* question = GetTrainingQuestion(list);
    return question != nullptr && !(onlyOpen && question->m_answered != 0);
}

bool LineHasQuestions(const CMoveLine& line, bool onlyOpen)
{
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line.GetAt(i);
        // A node is tested before its variations, and the first hit ends the whole search.
        if (HasTrainingQuestion(node, onlyOpen)) return true;
        for (int v = 0; v < node.GetVariationCount(); ++v)
            if (LineHasQuestions(*node.GetVariation(v), onlyOpen)) return true;
    }
    return false;
}

void CountList(const CAnnotationList& list, int& points, int& count)
{
    if (const CTrainingQuestion* question = GetTrainingQuestion(list)) {
        // A question without answers still counts but adds no points; a best answer with negative
        // points lowers the sum.
        ++count;
        if (const CTrainingAnswer* best = question->GetBestAnswer()) points += best->points;
    }
}

void CountLine(const CMoveLine& line, int& points, int& count)
{
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line.GetAt(i);
        CountList(node.m_annotations, points, count);
        for (int v = 0; v < node.GetVariationCount(); ++v)
            CountLine(*node.GetVariation(v), points, count);
    }
}

} // namespace

bool HasTrainingQuestion(const CMoveNode& node, bool onlyOpen) { return ListHasQuestion(node.m_annotations, onlyOpen); }

bool HasTrainingQuestions(const CAnnotationList& root, const CMoveLine& mainLine, bool onlyOpen)
{
    return ListHasQuestion(root, onlyOpen) || LineHasQuestions(mainLine, onlyOpen);
}

int CountTrainingQuestions(const CAnnotationList& root, const CMoveLine& mainLine, int& count)
{
    int points = 0;
    // The helpers only add to both totals, so the caller's old count has to be cleared first.
    count = 0;
    CountList(root, points, count);
    CountLine(mainLine, points, count);
    return points;
}

} // namespace talvorn
